#include "TestSupport.h"
#include "core/tavrin_core.h"
#include "ui/ConversionPage.h"
#include "ui/EntryField.h"
#include "ui/PageControl.h"
#include "ui/SettingsPanel.h"
#include "ui/TabButton.h"
#include "ui/TranUnit.h"
#include "ui/WrapLabel.h"

#include "platform/Big5.h"
#include "platform/Calculator.h"
#include "rules/Messages.h"
#include "ui/Dialogs.h"
#include "ui/Looks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

using tavrin::platform::CalculatorOutcome;
using tavrin::test::BeepRecorder;
using tavrin::test::Big5;
using tavrin::test::DialogRecorder;
using tavrin::test::Table;
using tavrin::test::TempFolder;
using tavrin::ui::ConversionPage;
using tavrin::ui::EntryField;
using tavrin::ui::PageControl;
using tavrin::ui::TabButton;
using tavrin::ui::TForm1;

Q_DECLARE_METATYPE(CalculatorOutcome)

namespace {

// Boxes as the program shows them, or recorded and answered by the test.
enum class Boxes { Recorded, Real };

// Everything one test needs: its own folder (and Unit.Txt), recorded beeps and boxes, the window.
struct Fixture {
    explicit Fixture(const std::optional<std::string>& unitFile = std::nullopt,
                     Boxes shown = Boxes::Recorded) {
        if (unitFile)
            dir.write(QStringLiteral("Unit.Txt"), *unitFile);
        if (shown == Boxes::Real) {
            form = std::make_unique<TForm1>(realBoxes, dir.unitFile());
            realBoxes.SetMainWindow(form.get());
        } else {
            form = std::make_unique<TForm1>(boxes, dir.unitFile());
        }
        form->show();
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("the main window did not become active");
    }

    EntryField* edit(int n) const { return form->findChild<EntryField*>(QStringLiteral("Edit%1").arg(n)); }
    QLabel* label(int n) const { return form->findChild<QLabel*>(QStringLiteral("Label%1").arg(n)); }
    PageControl* pages() const { return form->findChild<PageControl*>(QStringLiteral("PageControl1")); }
    ConversionPage* page() const { return pages()->currentPage(); }
    template <typename T> T* control(const char* name) const {
        return form->findChild<T*>(QLatin1String(name));
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    // What the active page and field n remember.
    int pageUnit() const {
        return form->Conversion().Pages().at(static_cast<std::size_t>(pages()->currentIndex())).unit;
    }
    QString pageEntry() const {
        return QString::fromStdString(
            form->Conversion().Pages().at(static_cast<std::size_t>(pages()->currentIndex())).entry);
    }
    QString lastText(int n) const { return QString::fromStdString(form->Conversion().Field(n).lastText); }
    int caret(int n) const { return form->Conversion().Field(n).caret; }
    bool onPage(int n) const {
        return edit(n)->parentWidget() == page() && label(n)->parentWidget() == page();
    }
    QWindow* window() const { return form->windowHandle(); }

    // Keys go in through the window, so they reach whatever has the focus, as typed keys do:
    // characters as typed, and <Home>, <End>, <BS>, and <Paste:text> (Ctrl+V of that text).
    void type(const QString& keys) const {
        static const QRegularExpression token(QStringLiteral("<(Home|End|BS)>|<Paste:([^>]*)>|."));
        for (auto it = token.globalMatch(keys); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString named = match.captured(1);
            if (named == QLatin1String("Home"))
                key(Qt::Key_Home);
            else if (named == QLatin1String("End"))
                key(Qt::Key_End);
            else if (named == QLatin1String("BS"))
                key(Qt::Key_Backspace);
            else if (match.hasCaptured(2)) {
                QGuiApplication::clipboard()->setText(match.captured(2));
                key(Qt::Key_V, Qt::ControlModifier);
            } else if (const QChar c = match.captured(0).at(0); c.unicode() < 0x80)
                QTest::keyClick(window(), c.toLatin1());
            else // a character of no key of its own
                QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window(), key, modifiers);
    }
    void selectAllAndType(const QString& keys) const {
        key(Qt::Key_A, Qt::ControlModifier);
        type(keys);
    }
    void clickTab(const QString& caption) const {
        for (QAbstractButton* tab : pages()->findChildren<QAbstractButton*>())
            if (tab->text() == caption) {
                QTest::mouseClick(tab, Qt::LeftButton);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no tab ") + caption));
    }
    QStringList texts(int from, int to) const {
        QStringList result;
        for (int n = from; n <= to; ++n)
            result << edit(n)->text();
        return result;
    }

    TempFolder dir;
    BeepRecorder beeps;
    DialogRecorder boxes;
    tavrin::ui::DialogPort realBoxes;
    std::unique_ptr<TForm1> form;
};

bool IsRed(const QWidget* w, QPalette::ColorRole role) {
    return tavrin::test::IsFocusRed(w->palette().color(role));
}

int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return dark;
}

// A label shows whole when it paints as much ink as a twin of it that has all the height it wants.
bool ShowsWhole(QLabel& label) {
    tavrin::ui::WrapLabel twin(label.text());
    twin.setFont(label.font());
    twin.setAlignment(label.alignment());
    twin.setPalette(label.palette());
    twin.resize(label.width(), 4 * label.height());
    return DarkPixels(label.grab().toImage()) == DarkPixels(twin.grab().toImage());
}

} // namespace

class TestTranUnit final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { tavrin::ui::RegisterFontSubstitutions(); }

    void startsOnLengthWithItsConversions() {
        Fixture f;
        QCOMPARE(f.dir.read(QStringLiteral("Unit.Txt")).size(), size_t(4776));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Tavrin"));
        QCOMPARE(f.pages()->count(), 14);
        QCOMPARE(f.pages()->currentIndex(), 0);
        QCOMPARE(f.page()->caption(), QStringLiteral("長度"));
        QVERIFY(f.pages()->tabRows() >= 2); // 14 tabs do not fit in one row of 657 pixels

        QCOMPARE(f.label(1)->text(), QStringLiteral("公尺(m)"));
        QCOMPARE(f.edit(1)->accessibleName(), QStringLiteral("公尺(m)"));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1"));
        QCOMPARE(f.edit(1)->selectedText(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
        QVERIFY(IsRed(f.edit(1), QPalette::Text));
        QVERIFY(IsRed(f.label(1), QPalette::WindowText));
        QCOMPARE(f.edit(2)->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(f.label(2)->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(f.texts(2, 10),
                 (QStringList{"1000", "100", "0.001", "3.280839895013", "39.37007874016", "1.093613298338",
                              "0.0006213711922373", "0.0005399591385", "3.3"}));
        for (int n = 1; n <= 10; ++n)
            QVERIFY(f.onPage(n) && f.edit(n)->isVisible());
        for (int n = 11; n <= 20; ++n)
            QVERIFY(!f.edit(n)->isVisible());
        QCOMPARE(f.edit(4)->geometry(), tavrin::ui::ScaledRect(512, 16 + 32, 129, 27));
        QCOMPARE(f.label(2)->geometry(), tavrin::ui::ScaledRect(352, 16, 150, 34));
        QCOMPARE(f.label(4)->geometry(), tavrin::ui::ScaledRect(353, 48, 150, 34));
        QCOMPARE(f.beeps.count(), 0);
        QVERIFY(f.boxes.errors.isEmpty());
    }

    void toolbarButtonsAreNotTabStops() {
        Fixture f;
        for (const char* name : {"ButtonSet", "ButtonCa1", "ButtonEnd"}) {
            auto* button = f.form->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY(button);
            QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
            QCOMPARE(button->accessibleName(), button->text());
        }
        auto* about = f.form->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
        QCOMPARE(about->focusPolicy(), Qt::NoFocus);
        QCOMPARE(about->toolTip(), QStringLiteral("關於..."));
        QCOMPARE(about->accessibleName(), QStringLiteral("關於..."));
        QCOMPARE(f.pages()->focusPolicy(), Qt::NoFocus);

        // Clicking the About button leaves the field focused; a push button takes the focus, and the
        // field's exit step stores the page's unit and entry.
        QTest::mouseClick(about, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
        f.key(Qt::Key_Tab);
        f.selectAllAndType("7");
        QTest::mouseClick(f.button("ButtonSet"), Qt::LeftButton);
        QCOMPARE(f.pageUnit(), 2);
        QCOMPARE(f.pageEntry(), QStringLiteral("7"));
        QCOMPARE(f.edit(2)->palette().color(QPalette::Text), QColor(Qt::blue));
        QVERIFY(!f.pages()->isVisible() && !f.control<QWidget>("Panel4")->isVisible());
        QVERIFY(f.control<QWidget>("Panel1")->isVisible());
        f.form->LeaveSettings(false);
        QVERIFY(f.pages()->isVisible() && f.control<QWidget>("Panel4")->isVisible());
        QVERIFY(!f.control<QWidget>("Panel1")->isVisible());
        QCOMPARE(f.edit(2)->text(), QStringLiteral("7"));
    }

    void calculatorButtonMovesTheFocusOnlyAfterAStart_data() {
        QTest::addColumn<CalculatorOutcome>("outcome");
        QTest::newRow("started") << CalculatorOutcome::Started;
        QTest::newRow("none could be started") << CalculatorOutcome::NotStarted;
        QTest::newRow("running one restored") << CalculatorOutcome::Restored;
        QTest::newRow("running one raised") << CalculatorOutcome::Raised;
    }

    void calculatorButtonMovesTheFocusOnlyAfterAStart() {
        QFETCH(CalculatorOutcome, outcome);
        const bool started =
            outcome == CalculatorOutcome::Started || outcome == CalculatorOutcome::NotStarted;
        Fixture f;
        int launched = 0;
        tavrin::platform::SetCalculatorLauncher([&] {
            ++launched;
            return outcome;
        });
        f.clickTab(QStringLiteral("溫度"));
        f.key(Qt::Key_Tab);
        QTest::mouseClick(f.button("ButtonCa1"), Qt::LeftButton);
        tavrin::platform::SetCalculatorLauncher({});
        QCOMPARE(launched, 1);
        QCOMPARE(f.pageUnit(), 2); // the button's click took the focus from field 2 first
        QCOMPARE(f.edit(2)->palette().color(QPalette::Text), QColor(Qt::blue));
        if (started) {
            QCOMPARE(QApplication::focusWidget(), f.edit(1));
            QCOMPARE(f.edit(1)->selectedText(), QStringLiteral("25"));
            QVERIFY(IsRed(f.edit(1), QPalette::Text));
        } else {
            QCOMPARE(QApplication::focusWidget(), f.button("ButtonCa1"));
            QCOMPARE(f.edit(1)->palette().color(QPalette::Text), QColor(Qt::blue));
        }
        // The page remembers the field the user was in, or the one the focus was given to.
        f.clickTab(QStringLiteral("長度"));
        f.clickTab(QStringLiteral("溫度"));
        QCOMPARE(QApplication::focusWidget(), f.edit(started ? 1 : 2));
    }

    void firstVisitOfTemperature() {
        Fixture f;
        f.clickTab(QStringLiteral("溫度"));
        QCOMPARE(f.page()->caption(), QStringLiteral("溫度"));
        QCOMPARE(f.texts(1, 3), (QStringList{"25", "77", "298.15"}));
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
        QVERIFY(f.onPage(3) && !f.onPage(4));
        QVERIFY(!f.edit(4)->isVisible());
        QCOMPARE(f.label(3)->text(), QStringLiteral("絕對溫度(K)"));
        QCOMPARE(f.beeps.count(), 0);
    }

    void conductivityPerInchIsAThousandTimesThePrintedFigure() {
        Fixture f;
        f.clickTab(QStringLiteral("熱導係數"));
        QCOMPARE(f.label(1)->text(), QStringLiteral("卡/秒/公分^3/℃"));
        QCOMPARE(f.label(5)->text(), QStringLiteral("Btu/天/呎^2/吋/℉"));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1"));
        QCOMPARE(f.edit(5)->text(), QStringLiteral("69670"));
        f.selectAllAndType("2");
        QCOMPARE(f.edit(5)->text(), QStringLiteral("139340"));
    }

    void ctrlTabWalksThePages() {
        Fixture f;
        f.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.pages()->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
        QCOMPARE(f.label(1)->text(), QStringLiteral("公斤(kg)"));
        f.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        f.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.page()->caption(), QStringLiteral("熱流"));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1"));
        f.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.pages()->currentIndex(), 0);
        QCOMPARE(f.edit(10)->text(), QStringLiteral("3.3"));
    }

    // The key-release rule: a number within the unit's limits converts the page, anything else
    // beeps and puts back the last accepted text and caret. The field has the focus with its text
    // selected; `start` (if any) is typed over it first.
    void typing_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("other"); // another field of the page, and what it shows
        QTest::addColumn<QString>("otherText");

        const QString length = QStringLiteral("長度"), temperature = QStringLiteral("溫度");
        const auto row = [](const char* name, const QString& page, int field, const char* start,
                            const char* keys, const char* text, int caret, int beeps, int other,
                            const char* otherText) {
            QTest::newRow(name) << page << field << QString::fromUtf8(start) << QString::fromUtf8(keys)
                                << QString::fromUtf8(text) << caret << beeps << other
                                << QString::fromUtf8(otherText);
        };
        row("a digit converts", length, 1, "", "5", "5", 1, 0, 4, "0.005");
        row("a letter", length, 1, "5", "a", "5", 1, 1, 2, "5000");
        row("a letter at the start", length, 1, "5", "<Home>x", "5", 0, 1, 2, "5000");
        row("below the minimum", length, 1, "5", "<Home>-", "5", 0, 1, 2, "5000");
        row("the typed text is never rewritten", length, 1, "", "1e3", "1e3", 3, 0, 2, "1000000");
        row("a character Big5 cannot hold", length, 1, "1e3", "ä", "1e3", 3, 1, 2, "1000000");
        row("the typing limit", length, 1, "", "12345678901234", "1234567890123", 13, 0, 2, "1.23456789E15");
        // The program's text of field 8 is longer than typing may make it: a paste is refused, with a beep.
        row("a paste into a field past the limit", length, 8, "", "<End><Paste:5>", "0.0006213711922373", 18,
            1, 1, "0.9999999999999");
        // A paste that does not fit is refused whole: cut, it would be another number.
        row("a paste too long for the field", length, 4, "5", "<Paste:12345678901234567890>", "5", 1, 1, 1,
            "5000");
        row("a small number too long for the field", length, 1, "5", "<Paste:0.0000000000001234>", "5", 1, 1,
            2, "5000");
        row("emptied", length, 1, "", "<End><BS>", "", 0, 1, 10, "");
        row("a letter in an empty field", length, 1, "", "<End><BS>a", "", 0, 2, 2, "");
        row("blanks only count as empty", length, 1, "", "<End><BS> ", "", 0, 2, 2, "");
        row("a lone minus", temperature, 1, "", "-", "25", 0, 1, 2, "77");
        row("a minus before digits", temperature, 1, "5", "<Home>-", "-5", 1, 0, 2, "23");
        row("the minimum itself", temperature, 1, "273.15", "<Home>-", "-273.15", 1, 0, 3, "0");
        row("past the minimum", temperature, 1, "273.15", "<Home>-<End>6", "-273.15", 7, 1, 2, "-459.67");
    }

    void typing() {
        QFETCH(QString, page);
        QFETCH(int, field);
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, beeps);
        QFETCH(int, other);
        QFETCH(QString, otherText);

        Fixture f;
        f.clickTab(page);
        // As Tab gives it, without a key release: that converts the page from the field's rounded text.
        f.edit(field)->setFocus(Qt::TabFocusReason);
        if (!start.isEmpty())
            f.selectAllAndType(start);
        QCOMPARE(f.beeps.count(), 0);
        f.type(keys);
        EntryField* edit = f.edit(field);
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->cursorPosition(), caret);
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(f.beeps.count(), beeps);
        QCOMPARE(f.edit(other)->text(), otherText);
        // What every later refusal falls back to.
        QCOMPARE(f.lastText(field), text);
        QCOMPARE(f.caret(field), caret);
        QVERIFY(f.boxes.errors.isEmpty());
    }

    void anEmptiedPageComesBackEmptyWithABeep() {
        Fixture f;
        f.type(QStringLiteral("<End><BS>"));
        QCOMPARE(f.texts(1, 10), QStringList(10, QString()));
        f.clickTab(QStringLiteral("溫度"));
        QCOMPARE(f.edit(3)->text(), QStringLiteral("298.15"));
        f.clickTab(QStringLiteral("長度"));
        QCOMPARE(f.texts(1, 10), QStringList(10, QString()));
        QCOMPARE(f.beeps.count(), 2);
    }

    // Under a decimal-comma locale what is typed into and shown in the fields takes the comma, while
    // the table (the built-in one, written to a new Unit.Txt) keeps its "."; the symbol is read again
    // when the system reports a change of its regional settings.
    void theDecimalSymbolIsTheLocales() {
        tavrin::test::DecimalSymbolOverride symbol(',');
        Fixture f;
        QVERIFY2(f.boxes.errors.isEmpty(), qPrintable(f.boxes.errors.join(u'|')));
        QCOMPARE(f.dir.read(QStringLiteral("Unit.Txt")), tavrin::DefaultTableText());
        QCOMPARE(f.texts(1, 5), (QStringList{"1", "1000", "100", "0,001", "3,280839895013"}));
        f.selectAllAndType("1,5");
        QCOMPARE(f.texts(1, 5), (QStringList{"1,5", "1500", "150", "0,0015", "4,92125984252"}));
        f.type("<End>.");
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1,5"));
        QCOMPARE(f.beeps.count(), 1);
        f.clickTab(QStringLiteral("溫度"));
        QCOMPARE(f.texts(1, 3), (QStringList{"25", "77", "298,15"}));

        symbol.set('.');
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(qApp, &change);
        f.selectAllAndType("273.15<Home>-");
        QCOMPARE(f.texts(1, 3), (QStringList{"-273.15", "-459.67", "0"}));
        QCOMPARE(f.beeps.count(), 1);
        QVERIFY(f.boxes.errors.isEmpty());
    }

    void pagesRememberUnitAndEntry() {
        Fixture f;
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.edit(4));
        f.selectAllAndType("3");
        QCOMPARE(f.edit(1)->text(), QStringLiteral("3000"));

        f.clickTab(QStringLiteral("溫度"));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("25"));
        f.clickTab(QStringLiteral("長度"));
        QCOMPARE(QApplication::focusWidget(), f.edit(4));
        QCOMPARE(f.edit(4)->text(), QStringLiteral("3"));
        QVERIFY(IsRed(f.edit(4), QPalette::Text));
        QVERIFY(IsRed(f.label(4), QPalette::WindowText));
        QCOMPARE(f.edit(1)->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(f.label(1)->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(f.texts(1, 3), (QStringList{"3000", "3000000", "300000"}));
        QCOMPARE(f.edit(5)->text(), QStringLiteral("9842.519685039"));
        QCOMPARE(f.beeps.count(), 0);
    }

    void tabWalksTheFieldsInUnitOrder() {
        Fixture f;
        f.clickTab(QStringLiteral("溫度"));
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.edit(2));
        QCOMPARE(f.edit(2)->selectedText(), QStringLiteral("77"));
        QVERIFY(IsRed(f.edit(2), QPalette::Text));
        QCOMPARE(f.edit(1)->palette().color(QPalette::Text), QColor(Qt::blue));
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Tab); // wraps within the page: the toolbar is never reached
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f.edit(3));

        // The key release in the field reached converts from that field's (rounded) text.
        f.clickTab(QStringLiteral("長度"));
        f.key(Qt::Key_Tab); // to 公釐
        QCOMPARE(f.texts(1, 2), (QStringList{"1", "1000"}));
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Tab); // to 呎, 3.280839895013 rounded to 13 digits
        QCOMPARE(QApplication::focusWidget(), f.edit(5));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1"));
        QCOMPARE(f.edit(4)->text(), QStringLiteral("0.001"));
        QCOMPARE(f.beeps.count(), 0);
    }

    // Text that comes without typing: a paste by key (from the clipboard) and an input method's
    // commit. Each goes through the typing limit and the key-release check at once.
    void textWithoutTypingIsCheckedAtOnce_data() {
        QTest::addColumn<int>("how"); // 0: an input method commits it; 1: Ctrl+V; 2: Shift+Insert
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<int>("beeps");

        QTest::newRow("commit of a digit") << 0 << "5"
                                           << "5"
                                           << "5000" << 0;
        QTest::newRow("commit of a letter") << 0 << "x"
                                            << "1"
                                            << "1000" << 1;
        QTest::newRow("commit beyond the limit") << 0 << "12345678901234"
                                                 << "1"
                                                 << "1000" << 1;
        QTest::newRow("commit that fits the limit") << 0 << "1234567890123"
                                                    << "1234567890123"
                                                    << "1.23456789E15" << 0;
        QTest::newRow("paste with CR LF") << 1 << "42\r\n"
                                          << "42"
                                          << "42000" << 0;
        QTest::newRow("paste with a tab") << 1 << "42\t"
                                          << "42"
                                          << "42000" << 0;
        QTest::newRow("paste of two lines") << 1 << "7\n8"
                                            << "7"
                                            << "7000" << 0;
        QTest::newRow("paste of a word") << 1 << "abc"
                                         << "1"
                                         << "1000" << 1;
        QTest::newRow("paste beyond the limit") << 1 << "12345678901234567"
                                                << "1"
                                                << "1000" << 1;
        QTest::newRow("paste that fits the limit") << 1 << "1234567890123\r\n"
                                                   << "1234567890123"
                                                   << "1.23456789E15" << 0;
        QTest::newRow("Shift+Insert with CR LF") << 2 << "8\r\n"
                                                 << "8"
                                                 << "8000" << 0;
    }

    void textWithoutTypingIsCheckedAtOnce() {
        QFETCH(int, how);
        QFETCH(QString, text);
        QFETCH(QString, field1);
        QFETCH(QString, field2);
        QFETCH(int, beeps);

        Fixture f; // field 1 of 長度 has the focus with "1" selected
        if (how == 0) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(f.edit(1), &commit);
        } else {
            QGuiApplication::clipboard()->setText(text);
            f.key(how == 1 ? Qt::Key_V : Qt::Key_Insert, how == 1 ? Qt::ControlModifier : Qt::ShiftModifier);
        }
        QCOMPARE(f.edit(1)->text(), field1);
        QCOMPARE(f.edit(2)->text(), field2);
        QCOMPARE(f.beeps.count(), beeps);
        // A page left now remembers what the field shows, and comes back with its own values.
        f.key(Qt::Key_Tab, Qt::ControlModifier);
        f.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.edit(1)->text(), field1);
        QCOMPARE(f.edit(2)->text(), field2);
    }

    // Neither a drop nor a context menu's Paste: both would go round the typing limit and the check.
    void droppedTextAndTheContextMenuAreRefused() {
        Fixture f;
        const QPoint inField = f.edit(4)->mapTo(f.form.get(), f.edit(4)->rect().center());
        QTest::mouseClick(f.window(), Qt::RightButton, Qt::NoModifier, inField);
        QWidget* menu = QApplication::activePopupWidget();
        if (menu)
            menu->close();
        QVERIFY2(!menu, "an entry field opened a context menu");

        QMimeData data;
        data.setText(QStringLiteral("xyz"));
        const QPoint at = f.edit(4)->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.edit(4), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.edit(4), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(f.edit(4)->text(), QStringLiteral("0.001"));
    }

    void aRememberedEntryThatIsRefusedLeavesNoOtherQuantitysValues() {
        Fixture f;
        // What a page may come back to after the decimal symbol changed between visits.
        f.form->Conversion().Page(1).entry = "xyz";
        f.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.page()->caption(), QStringLiteral("質/重量"));
        QVERIFY(f.beeps.count() > 0);
        QCOMPARE(f.texts(2, 12), QStringList(11, QString()));
    }

    void screenReadersMeetTheFieldsInUnitOrder() {
        Fixture f;
        f.clickTab(QStringLiteral("溫度"));
        f.clickTab(QStringLiteral("長度"));
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(f.page());
        QVERIFY(page);
        QStringList fields;
        for (int i = 0; i < page->childCount(); ++i) {
            const QAccessibleInterface* child = page->child(i);
            if (child->role() == QAccessible::EditableText)
                fields << child->text(QAccessible::Name);
        }
        QStringList units;
        for (int n = 1; n <= 10; ++n)
            units << f.label(n)->text();
        QCOMPARE(fields, units);
    }

    // Every label of the built-in table shows whole (nothing of its lines cut off) at 96, 120, 144
    // and 192 dpi: a label's ink equals that of the same label given all the room it wants.
    void everyLabelShowsWhole() {
        std::vector<QString> names;
        tavrin::LineList table;
        table.SetText(tavrin::DefaultTableText());
        for (const auto& quantity : tavrin::MemoToList(table))
            for (const auto& row : tavrin::MemoToGrid(table, quantity))
                names.push_back(tavrin::platform::FromBig5(row[0]));
        QCOMPARE(names.size(), size_t(117));
        for (const int dpi : {96, 120, 144, 192}) {
            const auto at = [dpi](int px120) { return static_cast<int>(std::lround(px120 * dpi / 120.0)); };
            for (const QString& name : names) {
                tavrin::ui::WrapLabel label(name);
                label.setFont(tavrin::ui::PixelFont(tavrin::ui::kKaiFamily, at(17), false, false));
                label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                label.resize(at(150), at(34));
                QVERIFY2(ShowsWhole(label), qPrintable(QStringLiteral("%1 at %2 dpi").arg(name).arg(dpi)));
            }
        }
        // And on the window's own pages, at the screen's resolution.
        Fixture f;
        for (int index = 0; index < f.pages()->count(); ++index) {
            f.pages()->selectPage(index);
            for (int n = 1; n <= 20 && f.onPage(n); ++n)
                QVERIFY2(ShowsWhole(*f.label(n)), qPrintable(f.label(n)->text()));
        }
    }

    void tableErrorsGoToTheErrorBox() {
        // Unit 2's ratio is no number, unit 3 divides by zero when typed in.
        Fixture f(Table({"長度,公尺(m),1,0,9.99999E99,0", "長度,公釐,abc,0,9.99999E99,0",
                         "長度,零,0,5,9.99999E99,0", "溫度,攝氏(℃),1,24,9.99999E99,-273.15"}));
        QCOMPARE(f.boxes.errors, QStringList{"'abc' is not a valid floating point value."});
        QVERIFY(f.form->PageChangeEnabled());
        QCOMPARE(f.edit(2)->text(), QString()); // never written: the error came first
        QCOMPARE(f.beeps.count(), 0);

        f.clickTab(QStringLiteral("溫度")); // page changes still work
        QCOMPARE(f.edit(1)->text(), QStringLiteral("25"));
        QCOMPARE(f.boxes.errors.size(), 1);

        f.clickTab(QStringLiteral("長度"));
        QCOMPARE(f.boxes.errors.size(), 2);
        QVERIFY(f.form->PageChangeEnabled());
        f.boxes.clear();
        f.key(Qt::Key_End);
        f.type("7"); // the field keeps what was typed, and no beep
        QCOMPARE(f.edit(1)->text(), QStringLiteral("17"));
        QVERIFY(!f.boxes.errors.isEmpty());
        QCOMPARE(f.boxes.errors.last(), QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(f.beeps.count(), 0);

        QTest::mouseClick(f.edit(3), Qt::LeftButton); // the zero-ratio unit
        f.boxes.clear();
        f.selectAllAndType("6");
        QCOMPARE(f.boxes.errors, QStringList{"Floating point division by zero."});
        f.selectAllAndType("5");
        QCOMPARE(f.boxes.errors.last(), QStringLiteral("Invalid floating point operation."));
        QCOMPARE(f.edit(3)->text(), QStringLiteral("5"));
    }

    void errorBoxesCarryTheWholeMessagePlainly() {
        // A NUL byte in a table text is part of the text the message quotes.
        static const char withNul[] = "x,y,10\0"
                                      "00,0,9,0\r\n";
        Fixture f(Table({"長度,公尺(m),1,0,9.99999E99,0", "x,z,1,0,9,0"}) +
                  std::string(withNul, sizeof withNul - 1));
        f.clickTab(QStringLiteral("x"));
        const QString quoted = QStringLiteral("'10") + QChar(0) + QStringLiteral("00'");
        QCOMPARE(f.boxes.errors,
                 QStringList{quoted + QStringLiteral(" is not a valid floating point value.")});

        // Running out of memory is said in words, not in the library's.
        QCOMPARE(tavrin::ui::ErrorText(std::bad_alloc()), QStringLiteral("Out of memory"));
        QCOMPARE(tavrin::ui::ErrorText(std::length_error("vector::_M_realloc_insert")),
                 QStringLiteral("Out of memory"));
    }

    void aFieldOfAMillionDigitsIsQuotedByItsStart() {
        Fixture f(Table({QStringLiteral("長度,公尺(m),1,0,9.99999E99,0"),
                         QStringLiteral("長度,長,1%1x,0,9,0").arg(QString(1000000, QLatin1Char('0')))}));
        QCOMPARE(f.boxes.errors, QStringList{QStringLiteral("'1%1…' is not a valid floating point value.")
                                                 .arg(QString(39, QLatin1Char('0')))});
    }

    void overflowIsAnErrorNotARefusal() {
        Fixture f;
        f.selectAllAndType("1e400");
        QCOMPARE(f.boxes.errors, QStringList{"Floating point overflow."});
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1e400"));
        QCOMPARE(f.edit(2)->text(), QStringLiteral("1E43")); // from the 1e40 typed just before
        QCOMPARE(f.beeps.count(), 0);
    }

    // The real error box, closed with Enter as a person does: Enter goes down in the box, and its
    // release comes to the field. That is no key typed in the field, so the box does not come back;
    // a key typed next tries again, and BackSpace gets out.
    void theKeyThatClosesAnErrorBoxDoesNotBringItBack() {
        Fixture f(std::nullopt, Boxes::Real);
        QStringList shown;
        QTimer answer;
        connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow())
                return;
            shown << box->text();
            QTest::keyPress(box, Qt::Key_Return);
        });
        answer.start(10);
        // The window manager gives the keyboard back to the window when the box closes.
        const auto back = [&f] {
            f.form->activateWindow();
            return QTest::qWaitForWindowActive(f.form.get());
        };
        f.selectAllAndType("1e400");
        QCOMPARE(shown, QStringList{"Floating point overflow."});
        QVERIFY(back());
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
        // A box it brought back would open (and be answered) within this call.
        QTest::keyRelease(f.window(), Qt::Key_Return);
        QCOMPARE(shown.size(), 1);
        QVERIFY(back());
        f.key(Qt::Key_End);
        QCOMPARE(shown.size(), 2);
        QVERIFY(back());
        QTest::keyRelease(f.window(), Qt::Key_Return);
        f.type("<BS>");
        QCOMPARE(shown.size(), 2);
        QCOMPARE(f.texts(1, 2), (QStringList{"1e40", "1E43"}));
    }

    // A Tab goes down in the field it leaves, before that field hears of it, and comes up in the one it
    // reaches: the first key since start-up, since an error box, or since the window came back.
    void aTabReleasedInTheFieldItReachedIsTyped() {
        Fixture f(Table({"長度,公尺,1,0,1E99,0", "長度,零比率,0,0,1E99,0", "長度,公釐,1000,0,1E99,0"}));
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.edit(2));
        QCOMPARE(f.boxes.errors, QStringList{"Invalid floating point operation."});
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.boxes.errors.size(), 2);
        // A key that went down in one field and comes up in another, clicked meanwhile.
        QTest::mouseClick(f.edit(1), Qt::LeftButton);
        QTest::keyPress(f.window(), Qt::Key_End);
        QTest::mouseClick(f.edit(2), Qt::LeftButton);
        QTest::keyRelease(f.window(), Qt::Key_End);
        QCOMPARE(f.boxes.errors.size(), 3);
    }

    // The key is still down when a tab is clicked, and comes up on the other page.
    void aKeyHeldWhileThePageChangesLeavesNoRefusedText() {
        Fixture f;
        f.key(Qt::Key_End);
        QTest::keyPress(f.window(), 'a');
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1a"));
        f.clickTab(QStringLiteral("溫度"));
        QTest::keyRelease(f.window(), 'a');
        QCOMPARE(f.texts(1, 3), (QStringList{"25", "77", "298.15"}));
        f.clickTab(QStringLiteral("長度"));
        QCOMPARE(f.texts(1, 2), (QStringList{"1", "1000"}));
        QCOMPARE(f.pageEntry(), QStringLiteral("1"));
        f.type("<End>5");
        QCOMPARE(f.texts(1, 2), (QStringList{"15", "15000"}));

        // Below the minimum: 攝氏 at -273.15 with a 5 held.
        f.clickTab(QStringLiteral("溫度"));
        f.selectAllAndType("273.15<Home>-");
        QCOMPARE(f.edit(1)->text(), QStringLiteral("-273.15"));
        f.key(Qt::Key_End);
        QTest::keyPress(f.window(), '5');
        f.clickTab(QStringLiteral("長度"));
        QTest::keyRelease(f.window(), '5');
        f.clickTab(QStringLiteral("溫度"));
        QCOMPARE(f.texts(1, 2), (QStringList{"-273.15", "-459.67"}));
        QVERIFY(f.boxes.errors.isEmpty());
    }

    void moreThanTwentyUnitsShowTheFirstTwenty() {
        QStringList lines;
        for (int i = 1; i <= 25; ++i)
            lines << QStringLiteral("多,u%1,%1,0,9.99999E99,0").arg(i);
        lines << QStringLiteral("少,a,1,0,9.99999E99,0");
        Fixture f(Table(lines));
        QVERIFY(f.boxes.errors.isEmpty());
        for (int n = 1; n <= 20; ++n)
            QVERIFY(f.onPage(n));
        QCOMPARE(f.edit(20)->text(), QStringLiteral("20"));
        auto* note = f.page()->findChild<QLabel*>(QStringLiteral("LabelMoreUnits"));
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("25")) && note->text().contains(QStringLiteral("20")));

        for (int i = 0; i < 19; ++i)
            f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.edit(20));
        f.selectAllAndType("40");
        QCOMPARE(f.edit(1)->text(), QStringLiteral("2"));
        QCOMPARE(f.edit(19)->text(), QStringLiteral("38"));

        f.clickTab(QStringLiteral("少"));
        QVERIFY(!f.page()->findChild<QLabel*>(QStringLiteral("LabelMoreUnits")));
        f.clickTab(QStringLiteral("多"));
        QCOMPARE(QApplication::focusWidget(), f.edit(20));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("2"));
    }

    // More quantities than rows of tabs leave the pages room for: the tabs go into one row that
    // scrolls, so every unit of a page stays in the window and every tab can be brought into sight.
    void manyQuantitiesKeepEveryUnitAndTabInSight() {
        const auto inWindow = [](const Fixture& f, const QWidget* w) {
            return f.form->rect().contains(QRect(w->mapTo(f.form.get(), QPoint(0, 0)), w->size()));
        };
        {
            Fixture builtIn;
            QVERIFY(!builtIn.pages()->scrollsTabs());
            QCOMPARE(builtIn.pages()->tabRows(), 2);
        }
        QStringList lines;
        for (int q = 1; q <= 25; ++q)
            for (int u = 1; u <= 20; ++u)
                lines << QStringLiteral("量別%1,單位%2,%2,0,9.99999E99,0").arg(q).arg(u);
        Fixture f(Table(lines));
        QVERIFY(f.pages()->scrollsTabs());
        for (int n = 1; n <= 20; ++n)
            QVERIFY2(f.onPage(n) && inWindow(f, f.edit(n)) && inWindow(f, f.label(n)),
                     qPrintable(QString::number(n)));

        const auto shownTabs = [&] {
            QStringList captions;
            for (const TabButton* tab : f.pages()->findChildren<TabButton*>())
                if (tab->isVisible() && inWindow(f, tab))
                    captions << tab->text();
            return captions;
        };
        QVERIFY(!shownTabs().contains(QStringLiteral("量別25")));
        QToolButton* forward = nullptr;
        for (QToolButton* arrow : f.pages()->findChildren<QToolButton*>())
            if (arrow->accessibleName() == QStringLiteral("向右捲動頁籤"))
                forward = arrow;
        QVERIFY(forward && forward->isVisible() && inWindow(f, forward));
        for (int i = 0; i < 25 && forward->isEnabled(); ++i)
            QTest::mouseClick(forward, Qt::LeftButton);
        QVERIFY(shownTabs().contains(QStringLiteral("量別25")));
        f.clickTab(QStringLiteral("量別25"));
        QCOMPARE(f.page()->caption(), QStringLiteral("量別25"));
        QCOMPARE(f.edit(20)->text(), QStringLiteral("20"));
        // Ctrl+Tab round to the first page brings its tab back into the row.
        f.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.page()->caption(), QStringLiteral("量別1"));
        QVERIFY(shownTabs().contains(QStringLiteral("量別1")));
    }

    void thousandsOfQuantitiesMakeWidgetsOnlyForTheTabsInSight() {
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("量%1,u,1,0,9.99999E99,0").arg(i);
        Fixture f(Table(lines));
        QCOMPARE(f.pages()->count(), 3000);
        QVERIFY(f.boxes.errors.isEmpty());
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1"));
        // One row of tabs: only those within it are widgets.
        const QList<TabButton*> tabs = f.pages()->findChildren<TabButton*>();
        QVERIFY(!tabs.isEmpty() && tabs.size() < 30);
        for (const TabButton* tab : tabs)
            QVERIFY(tab->geometry().right() < f.pages()->width());

        const QString shown = tabs.last()->text();
        f.clickTab(shown);
        QCOMPARE(f.page()->caption(), shown);
        f.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.pages()->currentIndex(), shown.mid(1).toInt() + 1);
        f.pages()->selectPage(0);
        f.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); // round to the last
        QCOMPARE(f.page()->caption(), QStringLiteral("量2999"));
        QVERIFY(f.pages()->findChildren<TabButton*>().size() < 30);
        QCOMPARE(f.edit(1)->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), f.edit(1));
    }

    void aTableWithoutQuantitiesSaysWhatToDo() {
        Fixture f(std::string{});
        QCOMPARE(f.pages()->count(), 0);
        QVERIFY(f.boxes.errors.isEmpty());
        auto* note = f.pages()->findChild<QLabel*>(QStringLiteral("LabelNoPages"));
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("設定")));
        for (int n = 1; n <= 20; ++n)
            QVERIFY(!f.edit(n)->isVisible());
        f.key(Qt::Key_Tab, Qt::ControlModifier); // nothing to switch to, nothing breaks
        QCOMPARE(f.beeps.count(), 0);

        // After settings mode loads a table, the pages come back.
        f.form->Table().Working().SetText(tavrin::DefaultTableText());
        f.form->LeaveSettings(true);
        QCOMPARE(f.pages()->count(), 14);
        QVERIFY(!note->isVisible());
        QCOMPARE(f.edit(2)->text(), QStringLiteral("1000"));
    }

    void aTableThatCannotBeLoadedStillOpensTheWindow() {
        TempFolder outer; // Unit.Txt is a folder here: it can be neither read nor created
        QVERIFY(QDir(outer.path()).mkdir(QStringLiteral("Unit.Txt")));
        DialogRecorder boxes;
        TForm1 form(boxes, outer.unitFile());
        QCOMPARE(boxes.errors.size(), 1);
        auto* pages = form.findChild<PageControl*>(QStringLiteral("PageControl1"));
        QCOMPARE(pages->count(), 0);
        QCOMPARE(form.Table().Working().Text(), tavrin::DefaultTableText());
        auto* note = pages->findChild<QLabel*>(QStringLiteral("LabelNoPages"));
        QVERIFY(note->text().contains(QStringLiteral("Unit.Txt")));
        QCOMPARE(note->text(),
                 QString::fromUtf8(tavrin::rules::messages::kLoadFailed.data(),
                                   static_cast<qsizetype>(tavrin::rules::messages::kLoadFailed.size())));
    }

    void aFolderThatTakesNoFileIsNamedAsTheTrouble() {
        TempFolder outer; // a folder that is gone takes no new file, for root too
        QVERIFY(QDir(outer.path()).mkdir(QStringLiteral("gone")));
        QVERIFY(QDir(outer.path()).rmdir(QStringLiteral("gone")));
        DialogRecorder boxes;
        TForm1 form(boxes, QFile::encodeName(outer.filePath(QStringLiteral("gone/Unit.Txt"))).toStdString());
        QCOMPARE(boxes.errors.size(), 1);
        auto* note = form.findChild<PageControl*>(QStringLiteral("PageControl1"))
                         ->findChild<QLabel*>(QStringLiteral("LabelNoPages"));
        QCOMPARE(note->text(),
                 QString::fromUtf8(tavrin::rules::messages::kCreateFailed.data(),
                                   static_cast<qsizetype>(tavrin::rules::messages::kCreateFailed.size())));
    }

    void leavingSettingsAfterAChangeRebuildsThePages() {
        Fixture f;
        f.clickTab(QStringLiteral("溫度"));
        f.selectAllAndType("30");
        f.button("ButtonSet")->setFocus(); // settings mode takes the focus first
        f.form->Table().Working().Replace(0, Big5(QStringLiteral("長度,公尺(m),1,1,9.99999E99,0")));
        f.form->LeaveSettings(true);
        QCOMPARE(f.pages()->currentIndex(), 0);
        QCOMPARE(f.edit(1)->text(), QStringLiteral("2"));
        QVERIFY(IsRed(f.edit(1), QPalette::Text));
        QVERIFY(!f.edit(1)->hasFocus());
        QVERIFY(f.pages()->isVisible() && f.control<QWidget>("Panel4")->isVisible());
        f.clickTab(QStringLiteral("溫度")); // the rebuilt page starts from its first entry again
        QCOMPARE(f.edit(1)->text(), QStringLiteral("25"));

        f.form->LeaveSettings(false); // unchanged: the pages stay as they are
        QCOMPARE(f.page()->caption(), QStringLiteral("溫度"));
    }

    void buttonEndClosesTheWindow() {
        Fixture f;
        QTest::mouseClick(f.button("ButtonEnd"), Qt::LeftButton);
        QVERIFY(!f.form->isVisible());
    }
};

TAVRIN_TEST_MAIN(TestTranUnit)
#include "tst_tranunit.moc"
