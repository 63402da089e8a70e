/*
 * Drives the settings mode of the main window with mouse and keys, and compares list, grid,
 * working table and Unit.Txt after each step. Fixture builds a TForm1 over a temporary folder,
 * with DialogRecorder and UnitQueries standing in for the boxes and the unit editor. A test
 * scripts their answers first, then acts, then reads what was asked and what changed. Edits go to
 * the working table; OK writes it to the file, and cancel brings back the copy saved on entry.
 * Many checks depend on the keyboard focus, so the window must be active before a test starts.
 */
#include "TestSupport.h"
#include "core/tavrin_core.h"
#include "rules/Ports.h"
#include "ui/ConversionPage.h"
#include "ui/EntryField.h"
#include "ui/PageControl.h"
#include "ui/SettingsPanel.h"
#include "ui/TranUnit.h"
#include "ui/UnitGrid.h"

#include "platform/Big5.h"
#include "platform/Calculator.h"
#include "ui/Looks.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <array>
#include <deque>
#include <functional>
#include <memory>

using tavrin::test::Big5;
using tavrin::test::DialogRecorder;
using tavrin::test::Table;
using tavrin::test::TempFolder;
using tavrin::ui::SettingsPanel;
using tavrin::ui::TForm1;
using UnitTexts = std::array<QString, 5>;

namespace {

// Turns the table's Big5 bytes into a QString, so that expectations can be written as ordinary
// text.
QString Text(const std::string& big5) {
    return tavrin::platform::FromBig5(big5);
}

// The add and insert refusals differ in punctuation, "！" against "!!" and the closing mark, so
// each needs its own constant for the exact comparison.
const QString kAddFull =
    QStringLiteral("每個量別之單位不可超過20個，\r\n請刪除較少使用之單位後再增加新單位！");
const QString kInsertFull =
    QStringLiteral("每個量別之單位不可超過20個!!\r\n請刪除較少使用之單位後再增加新單位");
const QString kLastUnit = QStringLiteral("只剩最後一個單位不可再刪除\r\n\r\n若要完全刪除請刪除量別!!");
const QString kLastQuantity = QStringLiteral("只剩最後一個量別不可刪除");
const QString kLoadDefaults = QStringLiteral("載入預設值將會改變您所輸入的設定\r\n確定要載入嗎?");
// The order is name, ratio, offset, maximum, minimum, the same as the grid's columns and the
// fields after the quantity name on a table line.
const UnitTexts kNewUnit = {"", "1", "0", "9.99999E99", "0"};

// Handed to the main window as its unit editor: answers from a script; once the answers run out it
// refuses.
struct UnitQueries final : tavrin::rules::UnitQuery {
    struct Query {
        QString title, prompt;
        UnitTexts start;
    };
    // Declaring the deleted copy constructor suppresses the implicit default constructor, so it
    // has to be asked for here.
    UnitQueries() = default;
    UnitQueries(const UnitQueries&) = delete;
    UnitQueries& operator=(const UnitQueries&) = delete;

    // Records the query before it answers, so a refused query counts in `asked` too. Each call
    // uses up one scripted answer. An empty script and a scripted nullopt both read as a cancel,
    // and that is how a test ends an operation that keeps asking for more units.
    std::optional<tavrin::rules::UnitTexts> UnitDataQuery(const std::string& title, const std::string& prompt,
                                                          const tavrin::rules::UnitTexts& start) override {
        UnitTexts shown;
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i] = QString::fromStdString(start[i]);
        asked.push_back({QString::fromStdString(title), QString::fromStdString(prompt), shown});
        // Runs after the query is recorded and before the answer is given, the time in which a
        // real editor would be on the screen.
        if (during)
            during();
        if (answers.empty())
            return std::nullopt;
        const std::optional<UnitTexts> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return std::nullopt;
        tavrin::rules::UnitTexts confirmed;
        for (std::size_t i = 0; i < confirmed.size(); ++i)
            confirmed[i] = (*answer)[i].toStdString();
        return confirmed;
    }

    std::vector<Query> asked;
    // An element without a value is a scripted cancel, and later answers remain for later queries.
    std::deque<std::optional<UnitTexts>> answers;
    std::function<void()> during; // runs while the editor would be open
};

// A quantity "B" with `count` units after one unit of "A".
std::string TableWithUnits(int count) {
    QStringList lines{"A,a,1,0,9,0"};
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("B,u%1,%1,0,9E9,0").arg(i);
    return Table(lines);
}

// Everything a test needs around one main window, made afresh in each test function so that no
// table, script or recorded box carries over.
struct Fixture {
    // No value means no Unit.Txt is written beforehand, and the tests then see the 14 default
    // quantities. An empty string is something else: the file exists and holds an empty table.
    explicit Fixture(const std::optional<std::string>& unitFile = std::nullopt) {
        if (unitFile)
            dir.write(QStringLiteral("Unit.Txt"), *unitFile);
        form = std::make_unique<TForm1>(boxes, dir.unitFile());
        // The editor is set before the window is shown, so that no operation can reach a real one.
        form->SetUnitEditor(units);
        form->show();
        // Without an active window no widget gets the keyboard focus and the focus checks would
        // mean nothing, so the run ends here.
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("the main window did not become active");
    }

    // Looks a control up by object name and type together. A wrong name or type gives null, which
    // most callers use without a check.
    template <typename T> T* control(const char* name) const {
        return form->findChild<T*>(QLatin1String(name));
    }
    SettingsPanel* panel() const { return control<SettingsPanel>("Panel1"); }
    QAbstractButton* button(const char* name) const { return control<QAbstractButton>(name); }
    QListWidget* list() const { return control<QListWidget>("ListBox1"); }
    tavrin::ui::UnitGrid* grid() const { return control<tavrin::ui::UnitGrid>("StringGrid1"); }
    tavrin::ui::PageControl* pages() const { return control<tavrin::ui::PageControl>("PageControl1"); }
    const tavrin::rules::TableDocument& table() const { return form->Table(); }
    // What page `index` remembers.
    const tavrin::rules::PageMemory& memory(int index) const {
        // Counts from 0 as the page index does, while the unit number inside the memory counts
        // from 1. at() throws for an index past the last page.
        return form->Conversion().Pages().at(static_cast<std::size_t>(index));
    }

    // Goes in through the real button, so the focus changes and exit steps of a user's click take
    // place as well.
    void enter() const {
        QTest::mouseClick(button("ButtonSet"), Qt::LeftButton);
        QVERIFY(panel()->isVisible());
    }
    // Sends the press without a release, because the operations are expected to act as the key
    // goes down. A test that passes with this helper does not depend on the release.
    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyPress(target, key, modifiers);
    }
    void click(QAbstractButton* button) const { QTest::mouseClick(button, Qt::LeftButton); }
    // Takes the focus to the list before it moves the row, so the quantity buttons are showing
    // afterwards. A test that goes on with unit operations by key has to send its keys to the
    // grid. Row -1 leaves no quantity current.
    void selectQuantity(int row) const {
        list()->setFocus();
        list()->setCurrentRow(row);
    }
    QStringList gridColumn(int column) const {
        QStringList cells;
        for (int r = 0; r < grid()->rowCount(); ++r)
            cells << grid()->text(r, column);
        return cells;
    }
    QStringList listEntries() const {
        QStringList entries;
        for (int r = 0; r < list()->count(); ++r)
            entries << list()->item(r)->text();
        return entries;
    }
    // The working table's lines in order, each with its quantity name first. Line numbers here run
    // over all quantities, unlike grid rows, which restart at 0 for each quantity.
    QStringList memo1() const {
        QStringList lines;
        for (const auto& line : form->Table().Working().Lines())
            lines << Text(line);
        return lines;
    }
    // The raw bytes, not converted, so they can be compared directly with a table's Text().
    std::string file() const { return dir.read(QStringLiteral("Unit.Txt")); }

    // Members are destroyed in reverse order. The form is declared last so that it goes first,
    // while the boxes, the unit editor and the folder it was given still exist.
    TempFolder dir;
    DialogRecorder boxes;
    UnitQueries units;
    std::unique_ptr<TForm1> form;
};

} // namespace

class TestSettings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so that every form measures its text with the substituted
    // fonts; the column width checks rest on that.
    void initTestCase() { tavrin::ui::RegisterFontSubstitutions(); }

    void enteringShowsTheFirstQuantityWithTheGridFocused() {
        Fixture f;
        f.enter();
        QVERIFY(!f.control<QWidget>("Panel4")->isVisible());
        QVERIFY(!f.pages()->isVisible());
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QStringLiteral("長度"));
        QCOMPARE(f.list()->count(), 14);
        QCOMPARE(f.list()->currentRow(), 0);
        QCOMPARE(f.grid()->rowCount(), 10);
        QCOMPARE(f.grid()->currentRow(), 0);
        QCOMPARE(f.grid()->text(0, 0), QStringLiteral("公尺(m)"));
        QCOMPARE(f.grid()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("極小值"));
        QCOMPARE(f.grid()->columnWidth(0), tavrin::ui::Scaled(130));
        // Entering takes the saved copy, so both texts are equal until the first edit. Cancel goes
        // back to this copy.
        QCOMPARE(f.table().Saved().Text(), f.table().Working().Text());
        QCOMPARE(QApplication::focusWidget(), f.grid());
        // Panel3 holds the unit buttons and goes with the grid; Panel2 holds the quantity buttons
        // and goes with the list.
        QVERIFY(f.control<QWidget>("Panel3")->isVisible());
        QVERIFY(!f.control<QWidget>("Panel2")->isVisible());
        // The buttons never take the grid's state away: no in-place editing, no header selection.
        QCOMPARE(f.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!f.grid()->horizontalHeader()->sectionsClickable());
    }

    void gridColumnsFitWithoutAHorizontalScrollBar() {
        // Twenty units need the vertical scroll bar, one does not; the columns fit either way.
        Fixture f(TableWithUnits(20));
        f.enter();
        QHeaderView* header = f.grid()->horizontalHeader();
        const int minimumTitle = header->fontMetrics().horizontalAdvance(QStringLiteral("極小值"));
        // List row 1 is "B" with its twenty units, row 0 is "A" with one. Going from many to few
        // also checks that the columns are fitted again once the vertical bar goes away.
        for (const int quantity : {1, 0}) {
            f.selectQuantity(quantity);
            // Lets the pending layout work run, since the scroll bar and the column widths settle
            // only in the event loop.
            QApplication::processEvents();
            QCOMPARE(f.grid()->verticalScrollBar()->isVisible(), quantity == 1);
            QVERIFY(!f.grid()->horizontalScrollBar()->isVisible());
            // A range of 0 says the columns really fit; a bar that is merely hidden would still
            // have somewhere to scroll.
            QCOMPARE(f.grid()->horizontalScrollBar()->maximum(), 0);
            QVERIFY2(header->length() <= f.grid()->viewport()->width(),
                     qPrintable(
                         QStringLiteral("%1 > %2").arg(header->length()).arg(f.grid()->viewport()->width())));
            QCOMPARE(f.grid()->columnWidth(0), tavrin::ui::Scaled(130));
            QCOMPARE(f.grid()->columnWidth(3), tavrin::ui::Scaled(100));
            QCOMPARE(f.grid()->columnWidth(2), f.grid()->columnWidth(1));
            // The last column may come out wider than the ratio and offset columns, but not
            // narrower, since its title has to stay whole.
            QVERIFY(f.grid()->columnWidth(4) >= f.grid()->columnWidth(1));
            QVERIFY(header->sectionSize(4) > minimumTitle);
            // The maximum nearly every unit has shows whole.
            QVERIFY(f.grid()->fontMetrics().horizontalAdvance(QStringLiteral("9.99999E99")) <
                    f.grid()->columnWidth(3));
        }
    }

    // The narrow ratio and offset columns cut long numbers: resting the mouse on such a cell shows its
    // whole text; a cell that shows whole gets no tip.
    void aCutCellShowsItsWholeTextAsATip() {
        Fixture f;
        f.enter();
        const QString mile = QStringLiteral("0.000621371192237334");
        // Finds the row by its ratio text instead of a fixed number. indexOf gives -1 if the text
        // is absent, which the next check catches.
        const int row = static_cast<int>(f.gridColumn(1).indexOf(mile));
        QVERIFY(row >= 0);
        QVERIFY(f.grid()->isCut(row, 1));
        QVERIFY(!f.grid()->isCut(row, 3));
        // Sends the help event a resting mouse would cause, to the middle of the cell in viewport
        // coordinates, and reads the tip. No visible tip comes back as an empty string.
        const auto tipAt = [&](int column) {
            const QRect cell = f.grid()->visualRect(f.grid()->model()->index(row, column));
            QHelpEvent help(QEvent::ToolTip, cell.center(), f.grid()->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(f.grid()->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // Column 3 is asked first, while no tip is up. After column 1 a tip still on the screen
        // could be taken for its own.
        QCOMPARE(tipAt(3), QString());
        QCOMPARE(tipAt(1), mile);
        // The tip is shared by the whole application, so it is taken down before the next test
        // looks for one.
        QToolTip::hideText();
    }

    // The unit and the quantity buttons share the four key reminders, because the same key acts on
    // units or quantities depending on which control has the focus.
    void captionsHintsAndAccessibleNames() {
        Fixture f;
        struct Case {
            QAbstractButton* button;
            QString base, reminder;
        };
        const QString r1 = QStringLiteral("\r\n=按\"Ctr+Return\"鍵"),
                      r2 = QStringLiteral("\r\n=按\"Insert\"鍵"),
                      r3 = QStringLiteral("\r\n=按\"Return\"鍵,或\r\n=雙擊滑鼠"),
                      r4 = QStringLiteral("\r\n=按\"Delete\"鍵");
        const Case cases[] = {
            {f.button("SButtonAd"), "加入一個單位", r1}, {f.button("SButtonIs"), "插入一個單位", r2},
            {f.button("SButtonCh"), "修正單位設定", r3}, {f.button("SButtonDl"), "移除一個單位", r4},
            {f.button("SButtonQA"), "增加量別", r1},     {f.button("SButtonQI"), "插入量別", r2},
            {f.button("SButtonQC"), "修正量別名稱", r3}, {f.button("SButtonQD"), "移除量別", r4},
        };
        for (const Case& c : cases) {
            QCOMPARE(SettingsPanel::Hint(c.button), c.base + c.reminder);
            QCOMPARE(c.button->accessibleName(), c.base);
            // The tip is the hint with plain "\n" line ends, while Hint itself keeps "\r\n".
            QCOMPARE(c.button->toolTip(), QString(c.base + c.reminder).replace("\r\n", "\n"));
            // If one of these buttons took the focus, the list or grid would lose it, and the
            // panel holding the button is shown according to that focus.
            QCOMPARE(c.button->focusPolicy(), Qt::NoFocus);
        }
        const std::pair<QAbstractButton*, QString> captions[] = {{f.button("SButtonSure"), "確 定"},
                                                                 {f.button("SButtonAbrt"), "取 消"},
                                                                 {f.button("SButtonDef"), "載入預設值"},
                                                                 {f.button("SButtonHelp"), "設定說明"},
                                                                 {f.button("ButtonCa"), "小算盤"}};
        for (const auto& [button, caption] : captions) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->accessibleName(), caption);
        }
        QCOMPARE(f.button("ButtonCa")->objectName(), QStringLiteral("ButtonCa"));
        for (QAbstractButton* flat : {static_cast<QAbstractButton*>(f.button("SButtonSure")),
                                      static_cast<QAbstractButton*>(f.button("SButtonAbrt")),
                                      static_cast<QAbstractButton*>(f.button("SButtonDef"))})
            QCOMPARE(flat->focusPolicy(), Qt::NoFocus);
        // Tests only the Tab bit, so focus by a click remains allowed. What matters is that Tab
        // passes the button by.
        QVERIFY(!(f.button("SButtonHelp")->focusPolicy() & Qt::TabFocus));
    }

    // The Tab ring is grid, calculator, list and back to the grid. On the calculator neither group
    // of buttons shows; on the other two stops only the matching one does.
    void focusShowsTheMatchingButtonsAndTabWalksListGridCalculator() {
        Fixture f;
        f.enter();
        QTest::keyClick(f.grid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.button("ButtonCa"));
        QVERIFY(!f.control<QWidget>("Panel2")->isVisible());
        QVERIFY(!f.control<QWidget>("Panel3")->isVisible());
        QTest::keyClick(f.button("ButtonCa"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.list());
        QVERIFY(f.control<QWidget>("Panel2")->isVisible());
        QVERIFY(!f.control<QWidget>("Panel3")->isVisible());
        // A flat button leaves the focus where it was.
        f.click(f.button("SButtonDef"));
        // The table still equals the defaults at this point, so the click opens no question that
        // could disturb the focus.
        QCOMPARE(QApplication::focusWidget(), f.list());
        QTest::keyClick(f.list(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QVERIFY(f.control<QWidget>("Panel3")->isVisible());
        QVERIFY(!f.control<QWidget>("Panel2")->isVisible());
    }

    // The focus goes to the grid for Started and also for NotStarted. When a running calculator
    // was raised or restored, it stays on the button that was clicked.
    void calculatorGivesTheGridTheFocusOnlyAfterAStart() {
        Fixture f;
        f.enter();
        using tavrin::platform::CalculatorOutcome;
        for (const CalculatorOutcome outcome : {CalculatorOutcome::Raised, CalculatorOutcome::Restored,
                                                CalculatorOutcome::Started, CalculatorOutcome::NotStarted}) {
            // Replaces the launcher, so that the test starts no program and each outcome can be
            // had at will.
            tavrin::platform::SetCalculatorLauncher([outcome] { return outcome; });
            // Starts from the list, which is neither of the two expected ends, so the focus has to
            // move for the check to pass.
            f.list()->setFocus();
            QTest::mouseClick(f.button("ButtonCa"), Qt::LeftButton);
            // Put back before the comparison: a failing QCOMPARE returns at once and would
            // otherwise leave the fake launcher in place for later tests.
            tavrin::platform::SetCalculatorLauncher({});
            const bool started =
                outcome == CalculatorOutcome::Started || outcome == CalculatorOutcome::NotStarted;
            QCOMPARE(QApplication::focusWidget(),
                     started ? static_cast<QWidget*>(f.grid()) : f.button("ButtonCa"));
        }
    }

    // Only Ctrl+Enter, from either Enter key, adds. Shift or Alt with it, or a mouse button held
    // down, turns it into a change. Insert and Delete work whatever modifier is tried here. Each
    // row names the one query expected, with a prefix for its kind.
    void keysActWhenTheyGoDown_data() {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("asked");   // the first box or unit editor the operation opens
        QTest::addColumn<bool>("buttonHeld"); // a mouse button is down while the key goes down
        // "長度" and "公尺(m)" are the first quantity and first unit of the default table, which are
        // current after entering.
        const QString add = QStringLiteral("unit:<<長度>> 增加一單位");
        const QString change = QStringLiteral("unit:<<長度：公尺(m)>> 設定修正");
        QTest::newRow("grid Ctrl+Enter adds")
            << false << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << add << false;
        QTest::newRow("grid Ctrl+keypad Enter adds")
            << false << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
            << add << false;
        QTest::newRow("grid Enter changes")
            << false << int(Qt::Key_Return) << Qt::KeyboardModifiers() << change << false;
        QTest::newRow("grid Ctrl+Enter with a mouse button held changes")
            << false << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << change << true;
        QTest::newRow("grid Ctrl+Shift+Enter changes")
            << false << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << change << false;
        QTest::newRow("grid Ctrl+Alt+Enter changes")
            << false << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
            << change << false;
        QTest::newRow("grid Insert inserts")
            << false << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << QStringLiteral("unit:<<長度>> 插入一單位") << false;
        QTest::newRow("grid Delete removes")
            << false << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << QStringLiteral("confirm:確定要刪除<<長度：公尺(m)>> ?") << false;
        QTest::newRow("list Ctrl+Enter adds")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << QStringLiteral("text:新增量別") << false;
        QTest::newRow("list Ctrl+Shift+Enter renames")
            << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << QStringLiteral("text:量別名稱修正") << false;
        QTest::newRow("list Enter renames") << true << int(Qt::Key_Return) << Qt::KeyboardModifiers()
                                            << QStringLiteral("text:量別名稱修正") << false;
        QTest::newRow("list Insert inserts") << true << int(Qt::Key_Insert) << Qt::KeyboardModifiers()
                                             << QStringLiteral("text:插入新量別") << false;
        QTest::newRow("list Delete removes")
            << true << int(Qt::Key_Delete) << Qt::KeyboardModifiers()
            << QStringLiteral("confirm:確定要刪除<<長度>> 整個量別？") << false;
    }

    void keysActWhenTheyGoDown() {
        QFETCH(bool, inList);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, asked);
        QFETCH(bool, buttonHeld);
        Fixture f;
        f.enter();
        // Delete is answered No, while the text query and the unit editor have no script and so
        // cancel. Every row therefore stops at its first question.
        f.boxes.confirmAnswers = {false};
        QWidget* target = inList ? static_cast<QWidget*>(f.list()) : f.grid();
        target->setFocus();
        // Pressed through the window, so the application knows the button is down.
        const QPoint onLabel = f.control<QLabel>("LabelQt")->mapTo(f.form.get(), QPoint(1, 1));
        if (buttonHeld)
            QTest::mousePress(f.form->windowHandle(), Qt::LeftButton, {}, onLabel);
        f.press(target, static_cast<Qt::Key>(key), modifiers);
        if (buttonHeld)
            QTest::mouseRelease(f.form->windowHandle(), Qt::LeftButton, {}, onLabel);
        QStringList seen;
        // Collects by kind, not by time. That is enough here, since the comparison allows exactly
        // one entry in all.
        for (const auto& q : f.units.asked)
            seen << QStringLiteral("unit:") + q.title;
        for (const auto& q : f.boxes.queries)
            seen << QStringLiteral("text:") + q.title;
        for (const auto& c : f.boxes.confirmations)
            seen << QStringLiteral("confirm:") + c;
        QCOMPARE(seen, QStringList{asked});
        QCOMPARE(f.table().Working().Text(),
                 f.table().Saved().Text()); // refused or answered No: nothing changed
    }

    void addingUnitsRepeatsUntilTwenty() {
        // Two below the limit of 20, so one click on add can go through two editors before it must
        // stop.
        Fixture f(TableWithUnits(18));
        f.enter();
        f.selectQuantity(1);
        QCOMPARE(f.grid()->rowCount(), 18);
        f.grid()->setFocus();
        // The third answer is a trap: if the operation asked once more at 20 units, it would be
        // used and `asked` would hold three.
        f.units.answers = {UnitTexts{"x1", "2", "0", "9", "0"}, UnitTexts{"x2", "3", "0", "9", "0"},
                           UnitTexts{"never", "4", "0", "9", "0"}};
        f.click(f.button("SButtonAd"));
        QCOMPARE(f.units.asked.size(), size_t(2)); // 18 -> 20, then no third dialog
        QCOMPARE(f.units.asked[0].title, QStringLiteral("<<B>> 增加一單位"));
        QCOMPARE(f.units.asked[0].prompt, QStringLiteral("請輸入各項設定"));
        // The second editor starts from the new unit values again, not from what was typed for x1.
        QCOMPARE(f.units.asked[1].start, kNewUnit);
        // Reaching the limit while adding ends without a word; the message comes only when an add
        // begins with 20 units.
        QVERIFY(f.boxes.messages.isEmpty());
        QCOMPARE(f.grid()->rowCount(), 20);
        QCOMPARE(f.grid()->currentRow(), 19);
        QCOMPARE(f.memo1().mid(19), (QStringList{"B,x1,2,0,9,0", "B,x2,3,0,9,0"}));

        f.click(f.button("SButtonAd"));
        QCOMPARE(f.boxes.messages, QStringList{kAddFull});
        // Still two: a full quantity is refused before the editor opens, and the same holds for
        // insert below.
        QCOMPARE(f.units.asked.size(), size_t(2));
        f.click(f.button("SButtonIs"));
        QCOMPARE(f.boxes.messages, (QStringList{kAddFull, kInsertFull}));
        QCOMPARE(f.units.asked.size(), size_t(2));
    }

    void lastUnitAndLastQuantityAreRefused() {
        Fixture f(Table({"A,a,1,0,9,0"}));
        f.enter();
        f.press(f.grid(), Qt::Key_Delete);
        f.selectQuantity(0);
        f.press(f.list(), Qt::Key_Delete);
        QCOMPARE(f.boxes.messages, (QStringList{kLastUnit, kLastQuantity}));
        // The refusal comes before any question, so the user is not asked to confirm a removal
        // that cannot happen.
        QVERIFY(f.boxes.confirmations.isEmpty());
        QCOMPARE(f.memo1(), QStringList{"A,a,1,0,9,0"});
    }

    // One run of insert, change, remove and rename on "B", with each step starting from what the
    // one before left. Grid rows and table lines are compared after the edits, because the two are
    // told apart by an offset of one: A's only line comes first.
    void unitOperationsKeepGridAndTableInStep() {
        Fixture f(Table({"A,a,1,0,9,0", "B,b1,1,0,9,0", "B,b2,2,0,9,0", "B,b3,3,0,9,0"}));
        f.enter();
        f.selectQuantity(1);
        f.grid()->setFocus();

        // Insert at the first row: first in the grid and in the table, and stays current.
        f.units.answers = {UnitTexts{"n", "5", "0", "9", "0"}};
        f.press(f.grid(), Qt::Key_Insert);
        QCOMPARE(f.gridColumn(0), (QStringList{"n", "b1", "b2", "b3"}));
        QCOMPARE(f.grid()->currentRow(), 0);
        QCOMPARE(f.memo1()[1], QStringLiteral("B,n,5,0,9,0"));

        // A double-click changes the unit under the mouse, starting from its cells.
        const QRect cell = f.grid()->visualRect(f.grid()->model()->index(2, 1));
        f.units.answers = {UnitTexts{"b2", "2.5", "1", "9", "-1"}};
        // A whole double-click as a mouse delivers it: the first click makes the row current, the
        // second opens the editor, and the last release leaves no button down.
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.units.asked.back().title, QStringLiteral("<<B：b2>> 設定修正"));
        QCOMPARE(f.units.asked.back().prompt, QStringLiteral("請更正各項設定"));
        // The editor starts from the cells as they were before the change, so the ratio is "2" and
        // not the scripted "2.5".
        QCOMPARE(f.units.asked.back().start, (UnitTexts{"b2", "2", "0", "9", "0"}));
        QCOMPARE(f.memo1()[3], QStringLiteral("B,b2,2.5,1,9,-1"));
        QCOMPARE(f.grid()->text(2, 1), QStringLiteral("2.5"));
        QCOMPARE(f.grid()->currentRow(), 2);

        // Removing the last row makes the new last row current; answering No removes nothing.
        f.grid()->setCurrentCell(3, 0);
        // The first click on remove uses up the No and leaves four rows; the second gets the Yes
        // and takes b3 away.
        f.boxes.confirmAnswers = {false, true};
        f.click(f.button("SButtonDl"));
        QCOMPARE(f.grid()->rowCount(), 4);
        f.click(f.button("SButtonDl"));
        QCOMPARE(f.boxes.confirmations.back(), QStringLiteral("確定要刪除<<B：b3>> ?"));
        QCOMPARE(f.gridColumn(0), (QStringList{"n", "b1", "b2"}));
        // Row 3 is gone, so the current row moves to 2, the new last one.
        QCOMPARE(f.grid()->currentRow(), 2);
        QCOMPARE(f.memo1().size(), 4);

        // Renaming the quantity shows the same units under the new name, on the same row.
        f.boxes.queryAnswers = {QStringLiteral("C")};
        f.click(f.button("SButtonQC"));
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QStringLiteral("C"));
        QCOMPARE(f.gridColumn(0), (QStringList{"n", "b1", "b2"}));
        QCOMPARE(f.grid()->currentRow(), 2);
    }

    // Lines are found in the table by their text, so of two equal lines the first is meant, while
    // the grid works on the row itself. The order of the two can then differ although both hold
    // the same units.
    void twoEqualLinesTheTableActsOnTheFirstTheGridOnTheCurrentRow() {
        Fixture f(Table({"A,a,1,0,9,0", "A,d,2,0,9,0", "A,d,2,0,9,0", "A,z,3,0,9,0"}));
        f.enter();
        f.grid()->setFocus();

        f.grid()->setCurrentCell(2, 0); // the second of the two
        f.units.answers = {UnitTexts{"c", "7", "0", "9", "0"}};
        f.press(f.grid(), Qt::Key_Return);
        QCOMPARE(f.memo1(), (QStringList{"A,a,1,0,9,0", "A,c,7,0,9,0", "A,d,2,0,9,0", "A,z,3,0,9,0"}));
        QCOMPARE(f.gridColumn(0), (QStringList{"a", "d", "c", "z"}));
        QCOMPARE(f.grid()->currentRow(), 2);

        // Two equal rows again, the second last; inserting there puts the line before the first.
        f.grid()->setCurrentCell(3, 0);
        f.units.answers = {UnitTexts{"d", "2", "0", "9", "0"}};
        // Turns z into another "d". The table now reads a, c, d, d and the grid a, d, c, d.
        f.press(f.grid(), Qt::Key_Return);
        QCOMPARE(f.memo1(), (QStringList{"A,a,1,0,9,0", "A,c,7,0,9,0", "A,d,2,0,9,0", "A,d,2,0,9,0"}));
        QCOMPARE(f.gridColumn(0), (QStringList{"a", "d", "c", "d"}));
        f.units.answers = {UnitTexts{"n", "5", "0", "9", "0"}};
        f.press(f.grid(), Qt::Key_Insert);
        QCOMPARE(f.memo1(),
                 (QStringList{"A,a,1,0,9,0", "A,c,7,0,9,0", "A,n,5,0,9,0", "A,d,2,0,9,0", "A,d,2,0,9,0"}));
        QCOMPARE(f.gridColumn(0), (QStringList{"a", "d", "c", "n", "d"}));
        QCOMPARE(f.grid()->currentRow(), 3);
        QCOMPARE(f.grid()->text(3, 1), QStringLiteral("5"));
    }

    void aShortLineFromAnEditedFileIsLeftAlone() {
        Fixture f(Table({"A,a,1,0,9,0", "A,short,1"}));
        f.enter();
        f.grid()->setCurrentCell(1, 0);
        // The line has only two texts after the quantity name. The minimum column, which it does
        // not reach, shows "1", the last text on the line.
        QCOMPARE(f.grid()->text(1, 4), QStringLiteral("1"));
        f.units.answers = {UnitTexts{"x", "1", "0", "9", "0"}};
        f.press(f.grid(), Qt::Key_Return);
        // Change, insert and remove are each refused with a message of their own, three in all,
        // and the line stays as it is in the file.
        f.press(f.grid(), Qt::Key_Insert);
        f.press(f.grid(), Qt::Key_Delete);
        QCOMPARE(f.boxes.messages.size(), 3);
        QVERIFY(f.boxes.messages[0].contains(QStringLiteral("Unit.Txt")));
        QVERIFY(f.units.asked.empty());
        QCOMPARE(f.memo1(), (QStringList{"A,a,1,0,9,0", "A,short,1"}));
    }

    void quantityOperations() {
        // "A" comes in two runs with "B" between them. The list shows one entry for each run, so
        // the same name can appear twice.
        Fixture f(Table({"A,a,1,0,9,0", "B,b,1,0,9,0", "A,a2,1,0,9,0"}));
        f.enter();
        QCOMPARE(f.listEntries(), (QStringList{"A", "B", "A"}));

        // Add: last in the list and the table, whichever quantity was current; the grid gets the focus.
        f.selectQuantity(1);
        f.boxes.queryAnswers = {QStringLiteral("長度")};
        f.units.answers = {UnitTexts{"m", "1", "0", "9", "0"}};
        f.click(f.button("SButtonQA"));
        QCOMPARE(f.boxes.queries.back().title, QStringLiteral("新增量別"));
        QCOMPARE(f.boxes.queries.back().prompt, QStringLiteral("請輸入量別名稱"));
        QCOMPARE(f.boxes.queries.back().initial, QString());
        QCOMPARE(f.units.asked.back().title, QStringLiteral("新增量別<<長度>> 增加一單位"));
        QCOMPARE(f.listEntries(), (QStringList{"A", "B", "A", "長度"}));
        QCOMPARE(f.list()->currentRow(), 3);
        // The label and the grid must have moved to the new quantity too, not just the list.
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QStringLiteral("長度"));
        QCOMPARE(f.gridColumn(0), QStringList{"m"});
        QCOMPARE(f.memo1().back(), QStringLiteral("長度,m,1,0,9,0"));
        QCOMPARE(QApplication::focusWidget(), f.grid());

        // Insert before the first entry: first in the table.
        f.selectQuantity(0);
        f.boxes.queryAnswers = {QStringLiteral("N")};
        f.units.answers = {UnitTexts{"n", "1", "0", "9", "0"}};
        f.press(f.list(), Qt::Key_Insert);
        // The line goes to the very front because the insert was made at the first entry.
        QCOMPARE(f.memo1().front(), QStringLiteral("N,n,1,0,9,0"));
        QCOMPARE(f.listEntries(), (QStringList{"N", "A", "B", "A", "長度"}));
        QCOMPARE(f.list()->currentRow(), 0);

        // Rename (a double-click on the entry) reaches both runs of A; the list keeps the focus.
        f.selectQuantity(3);
        // Starts from another row and with the focus in the grid, so the double-click has to bring
        // both the current row and the focus to the entry.
        f.grid()->setFocus();
        const QPoint entry = f.list()->visualItemRect(f.list()->item(1)).center();
        f.boxes.queryAnswers = {QStringLiteral("K")};
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseRelease(f.list()->viewport(), Qt::LeftButton, {}, entry);
        QCOMPARE(f.boxes.queries.back().title, QStringLiteral("量別名稱修正"));
        QCOMPARE(f.boxes.queries.back().prompt, QStringLiteral("原量別名稱為: A，  修正為："));
        QCOMPARE(f.boxes.queries.back().initial, QStringLiteral("A"));
        QCOMPARE(f.memo1(), (QStringList{"N,n,1,0,9,0", "K,a,1,0,9,0", "B,b,1,0,9,0", "K,a2,1,0,9,0",
                                         "長度,m,1,0,9,0"}));
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QStringLiteral("K"));
        QCOMPARE(f.list()->currentRow(), 1);
        QCOMPARE(QApplication::focusWidget(), f.list());

        // Renaming to its own name changes nothing.
        const std::string before = f.table().Working().Text();
        // The name is in use, by this quantity itself. That must not count as a clash, so no
        // message is expected either.
        f.boxes.queryAnswers = {QStringLiteral("K")};
        f.press(f.list(), Qt::Key_Return);
        QCOMPARE(f.table().Working().Text(), before);
        QVERIFY(f.boxes.messages.isEmpty());

        // Remove: every line of K; the first entry becomes current and the grid has the focus.
        f.boxes.confirmAnswers = {true};
        f.press(f.list(), Qt::Key_Delete);
        QCOMPARE(f.boxes.confirmations.back(), QStringLiteral("確定要刪除<<K>> 整個量別？"));
        // Both runs of K disappear after one confirmation, since removal goes by name as renaming
        // does.
        QCOMPARE(f.memo1(), (QStringList{"N,n,1,0,9,0", "B,b,1,0,9,0", "長度,m,1,0,9,0"}));
        QCOMPARE(f.list()->currentRow(), 0);
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QStringLiteral("N"));
        QCOMPARE(QApplication::focusWidget(), f.grid());
    }

    void badQuantityNamesAreRefusedAndAskedAgain() {
        Fixture f(Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}));
        f.enter();
        // Comma, empty, blanks only (half-width, full-width), in use and a character Big5 cannot
        // hold; then cancel. The comma and Big5 refusals read as the unit editor's do.
        f.boxes.queryAnswers = {QStringLiteral("X,Y"), QString(),           QStringLiteral("   "),
                                QStringLiteral("　"),  QStringLiteral("B"), QStringLiteral("x😀")};
        // A single click leads through all the refusals: after each message the name is asked for
        // again, until the script runs out.
        f.click(f.button("SButtonQA"));
        const QString empty = QStringLiteral("量別名稱不可為空白，\r\n請輸入量別名稱。");
        QCOMPARE(
            f.boxes.messages,
            (QStringList{QStringLiteral("量別名稱不可含有半形逗號「,」，\r\n可改用全形逗號「，」。"), empty,
                         empty, empty, QStringLiteral("量別名稱「B」已經存在，\r\n請輸入其他名稱。"),
                         QStringLiteral("量別名稱中的「😀」無法以 Big5 字碼儲存，\r\n請改用其他字元。")}));
        // Six refused names and the final query, which finds no answer and counts as a cancel.
        QCOMPARE(f.boxes.queries.size(), size_t(7));
        QCOMPARE(f.boxes.queries[1].initial, QStringLiteral("X,Y")); // asked again with what was typed
        // The unit editor comes only after an accepted name, so none of these attempts reaches it.
        QVERIFY(f.units.asked.empty());
        QCOMPARE(f.memo1(), (QStringList{"A,a,1,0,9,0", "B,b,1,0,9,0"}));

        // Renaming A to B is refused too.
        f.boxes.clear();
        // Renaming goes through the same check: one message for the name in use, then the empty
        // script cancels and the table is unchanged.
        f.selectQuantity(0);
        f.boxes.queryAnswers = {QStringLiteral("B")};
        f.click(f.button("SButtonQC"));
        QCOMPARE(f.boxes.messages.size(), 1);
        QCOMPARE(f.memo1(), (QStringList{"A,a,1,0,9,0", "B,b,1,0,9,0"}));
    }

    void aCommaInAUnitTextIsRefusedAndAskedAgain() {
        Fixture f(Table({"A,a,1,0,9,0"}));
        f.enter();
        f.units.answers = {UnitTexts{"x,y", "1", "0", "9", "0"}, UnitTexts{"xy", "1", "0", "9", "0"}};
        f.click(f.button("SButtonAd"));
        QCOMPARE(f.boxes.messages.size(), 1);
        // The refused texts are offered again, so the user corrects the name and need not type the
        // other values anew.
        QCOMPARE(f.units.asked[1].start, (UnitTexts{"x,y", "1", "0", "9", "0"}));
        QCOMPARE(f.memo1(), (QStringList{"A,a,1,0,9,0", "A,xy,1,0,9,0"}));
    }

    void okWithoutChangesKeepsThePagesAndTheFile() {
        Fixture f;
        f.pages()->setCurrentIndex(2);
        f.form->PageControl1Change(f.pages());
        tavrin::ui::ConversionPage* page = f.pages()->currentPage();
        // Field 3 gets the focus and a typed value, so that there is something to remember. Its
        // exit step runs when settings mode takes the focus away.
        f.form->FEdit(3)->setFocus();
        QTest::keyClicks(f.form->FEdit(3), QStringLiteral("5"));
        f.enter(); // the field's exit step remembers unit 3
        QCOMPARE(f.memory(2).unit, 3);
        const std::string remembered = f.memory(2).entry;

        // Adding and removing a unit leaves the text equal: nothing is written.
        QFile::remove(f.dir.filePath(QStringLiteral("Unit.Txt")));
        f.units.answers = {UnitTexts{"tmp", "1", "0", "9", "0"}};
        f.press(f.grid(), Qt::Key_Return, Qt::ControlModifier);
        // The unit just added is the current row, so this removes that one. With no scripted
        // answer the confirmation counts as Yes.
        f.press(f.grid(), Qt::Key_Delete);
        f.click(f.button("SButtonSure"));
        // The file was deleted beforehand, so one found here could only come from a write. What
        // decides is whether the text differs in the end, not whether edits took place.
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("Unit.Txt"))));
        QVERIFY(!f.panel()->isVisible());
        QVERIFY(f.pages()->isVisible() && f.control<QWidget>("Panel4")->isVisible());
        // The same page object is still there, which shows the pages were kept and not built again
        // with equal contents.
        QCOMPARE(f.pages()->currentPage(), page);
        QCOMPARE(f.memory(2).unit, 3);
        QCOMPARE(f.memory(2).entry, remembered);
    }

    void okWithChangesWritesTheFileAndRebuildsThePages() {
        Fixture f;
        f.pages()->setCurrentIndex(2);
        f.form->PageControl1Change(f.pages());
        f.enter();
        f.units.answers = {UnitTexts{"公尺(m)", "1", "0", "1E10", "0"}};
        // The first unit is current after entering, so the change raises the maximum of 公尺(m) to
        // 1E10.
        f.press(f.grid(), Qt::Key_Return);
        f.click(f.button("SButtonSure"));
        QVERIFY(!f.panel()->isVisible());
        const std::string file = f.file();
        QCOMPARE(file, f.table().Working().Text());
        // Position 0 means the changed line is still the first in the file. The text is converted
        // to Big5 because the file is read as bytes.
        QVERIFY(file.find(Big5(QStringLiteral("長度,公尺(m),1,0,1E10,0\r\n"))) == 0);
        QCOMPARE(f.pages()->currentIndex(), 0);
        // Rebuilt pages start over: the view is back on the first page and each page remembers
        // unit 1.
        for (int i = 0; i < f.pages()->count(); ++i)
            QCOMPARE(f.memory(i).unit, 1);
    }

    // Leaving settings mode, whichever way, leaves no control of the hidden panel with the keyboard:
    // its keys must not reach the grid or the list any more, and no entry field is focused.
    void leavingLeavesTheFocusNowhere_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("fromList");
        QTest::newRow("OK after a change, grid focused") << true << true << false;
        QTest::newRow("OK after a change, list focused") << true << true << true;
        QTest::newRow("OK without change") << false << true << false;
        QTest::newRow("cancel after a change") << true << false << false;
        QTest::newRow("cancel, list focused") << false << false << true;
    }

    void leavingLeavesTheFocusNowhere() {
        QFETCH(bool, change);
        QFETCH(bool, ok);
        QFETCH(bool, fromList);
        Fixture f;
        f.enter();
        if (change) {
            f.units.answers = {UnitTexts{"x", "1", "0", "9", "0"}};
            f.press(f.grid(), Qt::Key_Return, Qt::ControlModifier);
        }
        if (fromList)
            f.list()->setFocus();
        // Both buttons leave the focus where it was when clicked, so the panel is hidden while the
        // grid or the list still has it. That is the case under test.
        f.click(ok ? f.button("SButtonSure") : f.button("SButtonAbrt"));
        QVERIFY(!f.panel()->isVisible());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(!focus || !f.panel()->isAncestorOf(focus));
        // Fields are numbered from 1 to kPairs. None may pick up the focus when the panel
        // disappears.
        for (int n = 1; n <= TForm1::kPairs; ++n)
            QVERIFY(!f.form->FEdit(n)->hasFocus());
        if (change && ok) {
            // The rebuilt first page shows field 1 entered (red) without the focus.
            QVERIFY(tavrin::test::IsFocusRed(f.form->FEdit(1)->palette().color(QPalette::Text)));
            QVERIFY(tavrin::test::IsFocusRed(f.form->FLabel(1)->palette().color(QPalette::WindowText)));
        }

        // Keys typed now reach no settings operation.
        const std::string table = f.table().Working().Text();
        // The earlier add has already asked the editor, so the count is compared with its value at
        // this point and not with zero.
        const size_t asked = f.units.asked.size();
        for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return})
            QTest::keyClick(f.form->windowHandle(), key);
        // The keys went to the window, not to a chosen widget, so it was the actual focus that
        // decided where they landed.
        QVERIFY(f.boxes.confirmations.isEmpty() && f.boxes.queries.empty());
        QCOMPARE(f.units.asked.size(), asked);
        QCOMPARE(f.table().Working().Text(), table);

        // Tab reaches the first page's field 1 again.
        QTest::keyClick(f.form->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->FEdit(1));
    }

    // A real unit editor takes the window's activation while it is open; the focus the operation
    // gives afterwards comes only when the main window is active again. The buttons shown must
    // still be those of the control that ends up with the focus.
    void buttonsFollowTheFocusGivenWhileADialogWasOpen_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("listEnds"); // the list ends with the focus, else the grid
        QTest::newRow("add a quantity from the list") << "QA" << false;
        QTest::newRow("insert a quantity from the list") << "QI" << false;
        QTest::newRow("rename from the grid") << "QC" << true;
    }

    // Opens a second window in the middle of the operation, so that the focus is set while the
    // main window is inactive and arrives later. Which panel shows is checked only once the main
    // window is active again.
    void buttonsFollowTheFocusGivenWhileADialogWasOpen() {
        QFETCH(QString, operation);
        QFETCH(bool, listEnds);
        Fixture f(Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}));
        f.enter();
        QWidget other;
        other.setWindowTitle(QStringLiteral("dialog"));
        const auto takeActivation = [&other] {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        };
        // Called from within the unit editor's query, that is, after the operation has begun and
        // before it moves the focus.
        f.units.during = takeActivation;
        f.units.answers = {UnitTexts{"n", "1", "0", "9", "0"}};
        f.boxes.queryAnswers = {QStringLiteral("N")};
        if (operation == QLatin1String("QC")) {
            f.grid()->setFocus();
            // The text query box stands in for the dialog here.
            takeActivation();
            // click() sets the button off without a mouse event, as the other window has the
            // activation at this moment.
            f.button("SButtonQC")->click();
        } else {
            f.list()->setFocus();
            QVERIFY(f.control<QWidget>("Panel2")->isVisible());
            f.click(operation == QLatin1String("QA") ? f.button("SButtonQA") : f.button("SButtonQI"));
        }
        // The other window has to go first, then the main window is made active; only then is the
        // pending focus delivered.
        other.hide();
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        // A line of quantity N proves the operation was carried through. Had it been cancelled,
        // the focus might be right for the wrong reason.
        QVERIFY(!f.memo1().filter(QRegularExpression(QStringLiteral("^N,"))).isEmpty()); // it went ahead
        QCOMPARE(QApplication::focusWidget(), listEnds ? static_cast<QWidget*>(f.list()) : f.grid());
        QCOMPARE(f.control<QWidget>("Panel2")->isVisible(), listEnds);
        QCOMPARE(f.control<QWidget>("Panel3")->isVisible(), !listEnds);
    }

    void cancelRestoresTheSavedCopy() {
        Fixture f;
        const std::string entered = f.table().Working().Text();
        f.enter();
        f.boxes.confirmAnswers = {true};
        f.selectQuantity(3);
        f.press(f.list(), Qt::Key_Delete);
        // Makes sure there is an edit to undo; otherwise the comparison after cancel would prove
        // nothing.
        QVERIFY(f.table().Working().Text() != entered);
        f.click(f.button("SButtonAbrt"));
        QCOMPARE(f.table().Working().Text(), entered);
        QVERIFY(!f.panel()->isVisible());
        QCOMPARE(f.pages()->count(), 14);
        // The file still holds the table as it was on entry, so neither the removal nor the cancel
        // was written to it.
        QCOMPARE(f.file(), entered);
    }

    void loadDefaultsAsksOnlyWhenTheTableDiffers() {
        Fixture f;
        f.enter();
        // The table equals the defaults here, so nothing would be lost and no question is asked.
        f.click(f.button("SButtonDef"));
        QVERIFY(f.boxes.confirmations.isEmpty());

        f.selectQuantity(2);
        f.boxes.confirmAnswers = {true};
        f.press(f.list(), Qt::Key_Delete); // remove 溫度
        const std::string edited = f.table().Working().Text();
        f.boxes.confirmAnswers = {false};
        f.click(f.button("SButtonDef"));
        QCOMPARE(f.boxes.confirmations.back(), kLoadDefaults);
        QCOMPARE(f.table().Working().Text(), edited);

        // Moves off the first entry, so that row 0 after loading is a result and not simply where
        // the list already was.
        f.selectQuantity(4);
        // The No above was used up, and an empty script answers Yes.
        f.click(f.button("SButtonDef")); // answered Yes
        QCOMPARE(f.table().Working().Text(), f.table().Defaults().Text());
        QCOMPARE(f.list()->count(), 14);
        QCOMPARE(f.list()->currentRow(), 0);
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QStringLiteral("長度"));
        QCOMPARE(f.grid()->rowCount(), 10);
        f.click(f.button("SButtonAbrt"));
        // Cancel goes back to the table as entered. That was the default one here, so the result
        // is equal to the defaults although the loading itself was undone.
        QCOMPARE(f.table().Working().Text(), f.table().Defaults().Text()); // the table as it was on entry
    }

    void aFailedSaveKeepsSettingsModeAndTheEdits() {
        Fixture f;
        f.enter();
        f.units.answers = {UnitTexts{"x", "1", "0", "9", "0"}};
        f.press(f.grid(), Qt::Key_Return, Qt::ControlModifier);
        const std::string edited = f.table().Working().Text();
        // A directory in the file's place cannot be replaced, also not by root.
        QVERIFY(QFile::remove(f.dir.filePath(QStringLiteral("Unit.Txt"))));
        // A folder under the same name makes the write fail.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("Unit.Txt")));
        f.click(f.button("SButtonSure"));
        QCOMPARE(f.boxes.errors.size(), 1);
        QVERIFY(f.boxes.errors[0].endsWith(QLatin1Char('.')));
        // After a failed write the user must be able to try again, so the mode stays, the edits
        // stay in the working table, and the saved copy is still the one from entry.
        QVERIFY(f.panel()->isVisible());
        QVERIFY(!f.pages()->isVisible());
        QCOMPARE(f.table().Working().Text(), edited);
        QVERIFY(f.table().Saved().Text() != edited);

        // Once the way is clear, OK again saves.
        QVERIFY(QDir(f.dir.path()).rmdir(QStringLiteral("Unit.Txt")));
        // The second OK writes the same edits, which shows that the failure had not thrown any of
        // them away.
        f.click(f.button("SButtonSure"));
        QVERIFY(!f.panel()->isVisible());
        QCOMPARE(f.file(), edited);
    }

    // Built without Fixture, because the folder has to be in place before the form is made and
    // reads the table.
    void okKeepsAFileThatStartUpCouldNotRead() {
        // Root reads any file, so a folder in the file's place stands in for one that cannot be read.
        TempFolder dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Unit.Txt")));
        DialogRecorder boxes;
        // The form is not shown in this test, so buttons are set off with click() and visibility
        // is asked relative to the form.
        TForm1 form(boxes, dir.unitFile());
        auto* panel = form.findChild<SettingsPanel*>(QStringLiteral("Panel1"));
        const auto click = [&form](const char* name) {
            form.findChild<QAbstractButton*>(QLatin1String(name))->click();
        };
        // The failed read is reported while the form is being made, before any action.
        QCOMPARE(boxes.errors, QStringList{"File access denied."});
        form.ButtonSetClick();
        click("SButtonDl"); // a change, confirmed
        QVERIFY(form.Table().Working().Text() != form.Table().Saved().Text());
        boxes.clear();
        click("SButtonSure");
        // The refusal remembers the failed read at start-up: its text says that nothing is
        // written, so that the units already in the file are not replaced.
        QCOMPARE(boxes.errors,
                 QStringList{QStringLiteral("程式啟動時無法讀取 Unit.Txt，\r\n為免蓋掉其中原有的單位表，"
                                            "不會寫入這個檔案。\r\n請修正或移走 Unit.Txt 後重新啟動程式.")});
        QVERIFY(panel->isVisibleTo(&form)); // settings mode stays

        // Once nothing stands there, OK writes the table.
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("Unit.Txt")));
        // What stands in the way is looked at again at each OK, so the write goes through without
        // a restart once the folder is gone.
        click("SButtonSure");
        QVERIFY(!panel->isVisibleTo(&form));
        QCOMPARE(dir.read(QStringLiteral("Unit.Txt")), form.Table().Working().Text());
    }

    void anEmptyTableStillReachesSettingsAndTheDefaults() {
        // An empty string, not a missing value: Unit.Txt exists and has no lines, so no defaults
        // take its place.
        Fixture f(std::string{});
        f.enter();
        QCOMPARE(f.list()->count(), 0);
        QCOMPARE(f.grid()->rowCount(), 0);
        QCOMPARE(f.control<QLabel>("LabelQt")->text(), QString());
        // With no current unit the three keys have nothing to act on, and they must do so without
        // opening an editor or a box.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete})
            f.press(f.grid(), key);
        // Row -1 is the only possible row in an empty list. It puts the focus there, so that its
        // keys can be tried as well.
        f.selectQuantity(-1);
        f.press(f.list(), Qt::Key_Delete);
        f.press(f.list(), Qt::Key_Return);
        QVERIFY(f.units.asked.empty());
        QVERIFY(f.boxes.messages.isEmpty() && f.boxes.queries.empty());

        f.click(f.button("SButtonDef"));
        // Exactly one confirmation in all, so the Delete presses before it asked nothing. An empty
        // table differs from the defaults, hence the question here.
        QCOMPARE(f.boxes.confirmations, QStringList{kLoadDefaults});
        QCOMPARE(f.list()->count(), 14);
        f.click(f.button("SButtonSure"));
        QCOMPARE(f.pages()->count(), 14);
        // OK after loading turns the empty file into the full default table, and the 14 pages are
        // built from it.
        QCOMPARE(f.file(), f.table().Defaults().Text());
    }
};

TAVRIN_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
