#include "TestSupport.h"
#include "platform/Big5.h"
#include "rules/StartUpSequence.h"
#include "ui/Looks.h"
#include "ui/Welcome.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QtTest>

using namespace tavrin;

class WelcomeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::RegisterFontSubstitutions(); }

    // The stored parts must make a whole Big5 line: any slip in a byte shows as a broken character.
    void storedCreditIsBig5Text() {
        QCOMPARE(rules::kCreditPart1.size(), std::size_t{13});
        QCOMPARE(rules::kCreditPart2.size(), std::size_t{13});
        const std::string credit = rules::AssembleCredit(rules::kCreditPart1, rules::kCreditPart2);
        QCOMPARE(credit.size(), std::size_t{26});
        const QString shown = platform::FromBig5(credit);
        QVERIFY2(!shown.contains(QChar::ReplacementCharacter), qPrintable(shown));
        QCOMPARE(platform::ToBig5(shown), std::optional<std::string>(credit));
        QVERIFY(shown.contains(ui::kAppTitle));
    }

    void layout() {
        ui::TForm2 form;
        QCOMPARE(form.objectName(), QStringLiteral("Form2"));
        QCOMPARE(form.size(), QSize(592, 401));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form.windowType(), Qt::SplashScreen);
        QCOMPARE(form.font().pixelSize(), 13);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form.geometry().center(), screen.center());

        // Back to front.
        QStringList order;
        for (QObject* child : form.children())
            if (child->isWidgetType())
                order << child->objectName();
        QCOMPARE(order, QStringList({"Image1", "Label1", "Shape1", "Label2", "Shape2", "Label3", "Label4",
                                     "Label5"}));

        QCOMPARE(form.Image1->geometry(), QRect(0, 0, 592, 401));
        QVERIFY2(!form.Image1->pixmap().isNull(), "the splash picture did not load");
        QCOMPARE(form.Shape1->geometry(), QRect(104, 79, 385, 105));
        QCOMPARE(form.Shape2->geometry(), QRect(312, 312, 273, 81));
        QCOMPARE(form.Label4->geometry(), QRect(344, 344, 217, 41));
        QVERIFY(form.Label4->wordWrap());

        struct Expect {
            QLabel* label;
            QPoint at;
            QString family;
            int px;
            bool bold;
            QColor text, background;
        };
        const QColor window = form.palette().color(QPalette::Window);
        const Expect expected[] = {
            {form.Label1, {128, 216}, ui::kKaiFamily, 27, false, QColor(0, 0, 255), window},
            {form.Label2, {120, 97}, ui::kKaiFamily, 37, true, Qt::white, QColor(255, 0, 0)},
            {form.Label3, {320, 320}, ui::kKaiFamily, 20, false, Qt::white, QColor(0, 128, 128)},
            {form.Label4, {344, 344}, ui::kTimesFamily, 17, false, QColor(0, 255, 255), QColor(0, 128, 128)},
            {form.Label5, {164, 152}, ui::kKaiFamily, 23, false, QColor(0, 255, 255), QColor(255, 0, 0)},
        };
        for (const Expect& e : expected) {
            const QString name = e.label->objectName();
            QVERIFY2(e.label->pos() == e.at, qPrintable(name));
            // Drawn in the face that stands in for the family the layout names (the font system keeps
            // substitute names in lower case).
            QVERIFY2(QFontInfo(e.label->font())
                             .family()
                             .compare(QFont::substitute(e.family), Qt::CaseInsensitive) == 0,
                     qPrintable(name));
            QVERIFY2(e.label->font().pixelSize() == e.px, qPrintable(name));
            QVERIFY2(e.label->font().bold() == e.bold, qPrintable(name));
            QVERIFY2(e.label->palette().color(QPalette::WindowText) == e.text, qPrintable(name));
            QVERIFY2(e.label->autoFillBackground(), qPrintable(name));
            QVERIFY2(e.label->palette().color(QPalette::Window) == e.background, qPrintable(name));
            if (e.label != form.Label4)
                QVERIFY2(e.label->size() == e.label->sizeHint(), qPrintable(name)); // sized to its text
        }
        QCOMPARE(form.Label1->text(), QStringLiteral("程式載入中，請稍候 ....."));
        QCOMPARE(form.Label2->text(), QStringLiteral("Tavrin"));
        QCOMPARE(form.Label5->text(), ui::kSplashVersionLine);
        QCOMPARE(form.Label4->text(), ui::kSplashContactLine);
    }

    // Every window asks for the classic families; Chinese text in the Latin ones (unit names in the
    // grid, messages) is drawn in the same Traditional Chinese face as the Kai texts, never in another
    // face of that font file or a Simplified Chinese one.
    void classicFamiliesDrawChineseInTheTraditionalFace() {
        for (const QString& family : {ui::kKaiFamily, ui::kTimesFamily, ui::kSansFamily}) {
            QTextLayout layout(QStringLiteral("公尺 m"), ui::PixelFont(family, 17));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QStringList faces;
            for (const QGlyphRun& run : layout.glyphRuns())
                if (run.rawFont().supportsCharacter(QChar(u'公')))
                    faces << run.rawFont().familyName().toLower();
            QCOMPARE(faces, QStringList{QStringLiteral("ar pl ukai tw")});
        }
    }

    // What reaches the screen: the shapes' fills and outlines, and labels on their backgrounds.
    void paints() {
        ui::TForm2 form;
        const QImage image = form.grab().toImage();
        QCOMPARE(image.pixelColor(110, 175), QColor(255, 0, 0));   // Shape1, below its labels
        QCOMPARE(image.pixelColor(104, 130), QColor(0, 0, 0));     // Shape1's left outline
        QCOMPARE(image.pixelColor(316, 390), QColor(0, 128, 128)); // Shape2, below Label4
        QCOMPARE(image.pixelColor(584, 350), QColor(0, 0, 0));     // Shape2's right outline
        // The picture fills the rest: a corner is neither the window colour nor blank.
        QVERIFY(image.pixelColor(200, 30) != form.palette().color(QPalette::Window));
    }
};

TAVRIN_TEST_MAIN(WelcomeTest)
#include "tst_welcome.moc"
