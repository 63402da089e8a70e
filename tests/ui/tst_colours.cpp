#include "TestSupport.h"
#include "ui/Colours.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace tavrin;

namespace {

// The dark palette Qt takes from GTK's Adwaita:dark.
QPalette DarkDesktop() {
    const QColor text(0xf0, 0xf0, 0xf0);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::Button, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    return palette;
}

// Restores the application's palette however a test ends.
class DesktopPalette final {
public:
    explicit DesktopPalette(const QPalette& palette) : m_previous(QApplication::palette()) { Set(palette); }
    ~DesktopPalette() { Set(m_previous); }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

    // Widgets take a new application palette from posted events, as the event loop would deliver them.
    static void Set(const QPalette& palette) {
        QApplication::setPalette(palette);
        QCoreApplication::sendPostedEvents();
    }

private:
    QPalette m_previous;
};

} // namespace

class TestColours final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio() {
        QCOMPARE(ui::ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ui::ContrastRatio(Qt::white, Qt::white), 1.0);
        // The order does not matter; pure blue on white is the classic 8.59.
        QCOMPARE(qRound(ui::ContrastRatio(Qt::white, Qt::blue) * 100), 859);
        QCOMPARE(ui::ContrastRatio(Qt::blue, Qt::white), ui::ContrastRatio(Qt::white, Qt::blue));
    }

    void readableOn_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("most");
        QTest::addColumn<bool>("hue");
        const QColor white(Qt::white), window(0xef, 0xef, 0xef), field(0x24, 0x24, 0x24), black(Qt::black);
        // Colours that read stay exactly as the layout has them.
        QTest::newRow("blue on white") << QColor(Qt::blue) << white << true << 8.5 << 8.6 << true;
        QTest::newRow("black on grey") << QColor(Qt::black) << window << true << 18.2 << 18.3 << true;
        QTest::newRow("red on black") << QColor(Qt::red) << black << true << 5.2 << 5.3 << true;
        // On a light background red darkens only a little past the line.
        QTest::newRow("red on white") << QColor(Qt::red) << white << false << 5.0 << 5.1 << true;
        QTest::newRow("red on grey") << QColor(Qt::red) << window << false << 5.0 << 5.1 << true;
        // On a dark one the variant reads as clearly as a dark theme's own coloured text.
        QTest::newRow("blue on dark field") << QColor(Qt::blue) << field << false << 7.0 << 7.2 << true;
        QTest::newRow("red on dark field") << QColor(Qt::red) << field << false << 7.0 << 7.2 << true;
        QTest::newRow("blue on black") << QColor(Qt::blue) << black << false << 7.0 << 7.2 << true;
        // Mid grey: black itself reaches only 4.62, so the variant goes all the way there.
        QTest::newRow("blue on mid grey")
            << QColor(Qt::blue) << QColor(0x76, 0x76, 0x76) << false << 4.6 << 4.7 << false;
    }
    void readableOn() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        QFETCH(double, least);
        QFETCH(double, most);
        QFETCH(bool, hue);
        const QColor readable = ui::ReadableOn(wanted, background);
        QCOMPARE(readable == wanted, kept);
        const double ratio = ui::ContrastRatio(readable, background);
        QVERIFY2(ratio >= least && ratio < most, qPrintable(QString::number(ratio)));
        // Same hue: only mixed with white or black, so the two other channels stay equal.
        if (hue && wanted == QColor(Qt::blue))
            QVERIFY(readable.red() == readable.green() && readable.blue() > readable.red());
        if (hue && wanted == QColor(Qt::red))
            QVERIFY(readable.green() == readable.blue() && readable.red() > readable.green());
    }

    // A theme switched while the program runs: the layout's colours follow, and come back exactly.
    void widgetColoursFollowTheDesktop() {
        QWidget window;
        auto* label = new QLabel(&window);
        auto* page = new QLabel(&window);
        ui::SetTextColour(label, QPalette::WindowText, Qt::blue);
        ui::SetTextColour(page, QPalette::WindowText, Qt::black);
        ui::SetPaperColour(page, QPalette::Window);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(page->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(page->palette().color(QPalette::WindowText), QColor(Qt::black));
        {
            const DesktopPalette dark(DarkDesktop());
            const QColor blue = label->palette().color(QPalette::WindowText);
            QVERIFY(ui::ContrastRatio(blue, QColor(0x32, 0x32, 0x32)) >= 7.0);
            QVERIFY(blue.blue() > blue.red());
            // White paper would glare on a dark desktop: it takes the desktop's field colour, and
            // black text the desktop's own text colour.
            QCOMPARE(page->palette().color(QPalette::Window), QColor(0x24, 0x24, 0x24));
            QCOMPARE(page->palette().color(QPalette::WindowText), QColor(0xf0, 0xf0, 0xf0));
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                QCOMPARE(label->palette().color(group, QPalette::WindowText), blue);
        }
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(page->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(page->palette().color(QPalette::WindowText), QColor(Qt::black));
        // A later wish replaces the earlier one.
        ui::SetTextColour(label, QPalette::WindowText, Qt::red);
        const QColor red = label->palette().color(QPalette::WindowText);
        QVERIFY(red.red() >= 0xC0 && red.green() == 0 && red.blue() == 0);
    }

    void readablePalette() {
        QPalette desktop;
        desktop.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        desktop.setColor(QPalette::WindowText, Qt::black);
        desktop.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6)); // white on it: 3.7
        desktop.setColor(QPalette::HighlightedText, Qt::white);
        desktop.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
        desktop.setColor(QPalette::ToolTipText, QColor(0xc0, 0xc0, 0xc0)); // 1.7
        desktop.setResolveMask(0);
        const QPalette readable = ui::ReadablePalette(desktop);
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const QColor selection = readable.color(group, QPalette::Highlight);
            QVERIFY(ui::ContrastRatio(selection, Qt::white) >= 7.0);
            QVERIFY(selection.blue() > selection.red()); // still the desktop's blue, darker
            QCOMPARE(readable.color(group, QPalette::HighlightedText), QColor(Qt::white));
            QVERIFY(ui::ContrastRatio(readable.color(group, QPalette::ToolTipText),
                                      QColor(0xff, 0xff, 0xdc)) >= ui::kReadableContrast);
        }
        // What already reads is not touched, and stays free to follow the next theme.
        QCOMPARE(readable.color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!readable.isBrushSet(QPalette::Active, QPalette::WindowText));
        QVERIFY(!readable.isBrushSet(QPalette::Active, QPalette::Window));
        QVERIFY(readable.isBrushSet(QPalette::Active, QPalette::Highlight));
        // Dimmed disabled text is the theme's choice.
        QCOMPARE(readable.color(QPalette::Disabled, QPalette::Highlight), QColor(0x30, 0x8c, 0xc6));
    }
};

TAVRIN_TEST_MAIN(TestColours)
#include "tst_colours.moc"
