/*
 * Drives SettingsMode through its button, list and key handlers, with fakes for the panel, the
 * unit editor and the dialogs, and checks what it shows, asks and stores. Most tests build a
 * Fixture, which writes a table file, loads it and enters settings mode. A test then scripts the
 * answers, calls a handler and compares what the fakes recorded with the document's working table.
 * The panel's selection and current row are shared state: the mode sets them and reads them back,
 * so a test moves the user by assigning them before the call.
 */
#include "core/DefaultTable.h"
#include "core/Errors.h"
#include "rules/Messages.h"
#include "rules/SettingsMode.h"
#include "rules/TableDocument.h"

#include "Fakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin::rules {
namespace {

namespace msg = messages;

// The settings panel as the rules see it: the list, the label, the grid's current row and the focus.
class FakePanel final : public SettingsView {
public:
    // Throws before anything is stored, so a failed call leaves the earlier entries and selection
    // in place. An empty list selects nothing, whatever `current` says.
    void ShowQuantities(const std::vector<std::string>& shown, std::size_t current) override {
        if (failing)
            throw std::runtime_error("Out of system resources");
        entries = shown;
        selected = shown.empty() ? std::nullopt : std::optional<std::size_t>(current);
    }
    void ShowCurrentQuantity(const std::string& quantity) override { label = quantity; }
    // Takes the row count from the mode, so `mode` must be set before this is called. A row past
    // the end becomes the last one: asked for row 2 with two rows left, it settles on 1. Zero rows
    // are handled apart because `rows - 1` would wrap.
    void ShowUnits(std::size_t current) override {
        const std::size_t rows = mode->RowCount();
        row = rows == 0 ? std::nullopt : std::optional<std::size_t>(std::min(current, rows - 1));
    }
    std::optional<std::size_t> SelectedQuantity() const override { return selected; }
    std::optional<std::size_t> CurrentRow() const override { return row; }
    void FocusGrid() override { focus = "grid"; }
    void FocusList() override { focus = "list"; }
    // Keeps one entry per call, so an empty `left` means that settings mode was not left.
    void Leave(bool changed) override { left.push_back(changed); }

    std::vector<std::string> entries;
    std::optional<std::size_t> selected;
    std::string label;
    std::optional<std::size_t> row;
    std::string focus;
    std::vector<bool> left;
    bool failing = false; // showing the list fails, as a face out of resources would
    // Filled in after construction: the mode takes the panel by reference, so the panel has to
    // exist first.
    const SettingsMode* mode = nullptr;
};

// Answers the unit editor from a script; once the answers run out it refuses.
class ScriptedUnitQuery final : public UnitQuery {
public:
    std::optional<UnitTexts> UnitDataQuery(const std::string& title, const std::string& prompt,
                                           const UnitTexts& start) override {
        // Recorded before the answer is taken, so a refused query can be inspected as well.
        asked.push_back({title, prompt, start});
        return test::NextAnswer(answers, std::optional<UnitTexts>());
    }
    struct Query {
        std::string title, prompt;
        UnitTexts start;
    };
    std::vector<Query> asked;
    std::deque<std::optional<UnitTexts>> answers;
};

// Ends every line with CR LF, the last one too, since the tests compare whole table texts byte for
// byte.
std::string Table(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Opened as binary so that CR LF arrives unchanged on Windows. A file that cannot be opened reads
// as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A quantity "B" of `count` units after one unit of "A".
std::string TableWithUnits(int count) {
    std::string text = Table({"A,a,1,0,9,0"});
    for (int i = 1; i <= count; ++i)
        text += "B,u" + std::to_string(i) + "," + std::to_string(i) + ",0,9E9,0\r\n";
    return text;
}

// The five texts that follow the quantity in a table line: added to "A", this unit is stored as
// "A,n,2,0,9,0".
const UnitTexts kUnit = {"n", "2", "0", "9", "0"};
// What the editor is expected to start from when a unit is added.
const UnitTexts kNewUnit = {"", "1", "0", "9.99999E99", "0"};

// Settings mode entered on `unitFile`, loaded as start-up loads it (the defaults are the built-in table).
struct Fixture {
    // The order matters. The temporary stream closes at the end of its statement, so the file is
    // complete before Load reads it. The panel needs its mode before Enter, which fills the grid
    // and so asks for the row count.
    explicit Fixture(const std::string& unitFile = Table({"A,a,1,0,9,0", "A,b,2,0,9,0", "B,c,1,0,9,0"})) {
        std::ofstream(dir.path() / "Unit.Txt", std::ios::binary) << unitFile;
        document.Load();
        panel.mode = &mode;
        mode.SetUnitQuery(&units);
        entered = mode.Enter();
    }
    // A click in a real list moves the selection before its handler runs. The handler takes no
    // argument and has to find the new entry in the view.
    void Select(std::size_t entry) {
        panel.selected = entry;
        mode.ListBox1Click();
    }
    std::string Working() const { return document.Working().Text(); }
    std::string File() const { return ReadFile(dir.path() / "Unit.Txt"); }

    // Members are built in this order and destroyed in reverse. The document needs the folder's
    // path, and the mode refers to everything above it, so the mode comes last and goes first.
    test::TempFolder dir;
    TableDocument document{dir.unitFile()};
    test::FakeCodec codec;
    test::RecordingDialogs dialogs;
    FakePanel panel;
    ScriptedUnitQuery units;
    SettingsMode mode{document, codec, dialogs, panel};
    bool entered = false;
};

// Three lines but two quantities: both lines of "A" share one list entry and become its two grid
// rows.
TEST(SettingsMode, EnteringShowsTheFirstQuantityAndSavesTheTable) {
    Fixture f;
    EXPECT_TRUE(f.entered);
    EXPECT_TRUE(f.dialogs.errors.empty());
    EXPECT_EQ(f.panel.entries, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(f.panel.selected, 0u);
    EXPECT_EQ(f.panel.label, "A");
    EXPECT_EQ(f.mode.RowCount(), 2u);
    EXPECT_EQ(f.panel.row, 0u);
    EXPECT_EQ(f.document.Saved().Text(), f.Working());
    EXPECT_EQ(f.document.Defaults().Text(), DefaultTableText());
    EXPECT_FALSE(f.document.Changed());

    // Selecting another entry changes the grid's contents as well as the label: row 0 now comes
    // from the line of "B".
    f.Select(1);
    EXPECT_EQ(f.panel.label, "B");
    EXPECT_EQ(f.mode.Row(0)[0], "c");
}

// Both faces stay with their pages: the error box says why, and no saved copy is taken.
TEST(SettingsMode, AnErrorOnEnteringIsShownAndKeepsSettingsModeClosed) {
    // The fixture has already entered once and taken a saved copy. The working table is then
    // replaced, so a second copy, if Enter took one, would make Saved equal to Working and the
    // last check would fail.
    Fixture f;
    f.document.Working().SetText(Table({"C,c,1,0,9,0"}));
    f.panel.failing = true;
    EXPECT_FALSE(f.mode.Enter());
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"Out of system resources"});
    EXPECT_NE(f.document.Saved().Text(), f.Working());
}

// An operation refused before it asks anything: the message it shows and a table left as it was.
struct RefusalCase {
    // `quantity` is an entry of the list and `row` a row of the grid within that quantity.
    // `operation` holds a pointer to a member function, which std::function calls on the mode it
    // is given.
    const char* name;
    std::string table;
    std::size_t quantity;
    std::size_t row;
    std::function<void(SettingsMode&)> operation;
    std::string_view message;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// No unit editor and no confirmation may appear, which shows that the check comes ahead of the
// first question. The row is set after Select, so nothing the click does to the grid can move it.
TEST_P(Refusals, ShowTheirMessageAndChangeNothing) {
    const RefusalCase& c = GetParam();
    Fixture f(c.table);
    f.Select(c.quantity);
    f.panel.row = c.row;
    c.operation(f.mode);
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{std::string(c.message)});
    EXPECT_TRUE(f.units.asked.empty());
    EXPECT_TRUE(f.dialogs.confirmations.empty());
    EXPECT_FALSE(f.document.Changed());
}

// Twenty units fill a quantity, so "B" at entry 1 has no room for another. For the last quantity,
// two units of "A" show that it is quantities that are counted, not lines. GoogleTest builds the
// test names from `name`, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Operations, Refusals,
    ::testing::Values(RefusalCase{"AddingATwentyFirstUnit", TableWithUnits(20), 1, 0,
                                  &SettingsMode::SButtonAdClick, msg::kAddFull},
                      RefusalCase{"InsertingATwentyFirstUnit", TableWithUnits(20), 1, 5,
                                  &SettingsMode::SButtonIsClick, msg::kInsertFull},
                      RefusalCase{"RemovingTheLastUnit", TableWithUnits(1), 1, 0,
                                  &SettingsMode::SButtonDlClick, msg::kLastUnit},
                      RefusalCase{"RemovingTheLastQuantity", Table({"A,a,1,0,9,0", "A,b,1,0,9,0"}), 0, 0,
                                  &SettingsMode::SButtonQDClick, msg::kLastQuantity},
                      // a line of five fields from a hand-edited file: the grid cannot rebuild it
                      RefusalCase{"ChangingARowWithoutItsLine", Table({"A,a,1,0,9", "B,b,1,0,9,0"}), 0, 0,
                                  &SettingsMode::SButtonChClick, msg::kRowLineMissing}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

// From 18 units, two answers reach the limit of 20. A loop that went on would ask a third time,
// which the count of queries would show.
TEST(SettingsMode, AddingUnitsAsksAgainUntilTheQuantityIsFull) {
    Fixture f(TableWithUnits(18));
    f.Select(1);
    f.units.answers = {UnitTexts{"x", "1", "0", "9", "0"}, UnitTexts{"y", "1", "0", "9", "0"}};
    f.mode.SButtonAdClick();
    ASSERT_EQ(f.units.asked.size(), 2u);
    EXPECT_EQ(f.units.asked[0].title, "<<B>> 增加一單位");
    EXPECT_EQ(f.units.asked[0].prompt, msg::kUnitPrompt);
    // The second editor opens with the fresh texts, not with those of the unit "x" just added.
    EXPECT_EQ(f.units.asked[1].start, kNewUnit);
    EXPECT_TRUE(f.dialogs.messages.empty()); // full after the second: it stops without a word
    EXPECT_EQ(f.mode.RowCount(), 20u);
    EXPECT_EQ(f.panel.row, 19u);
    EXPECT_EQ(f.document.Working().Line(20), "B,y,1,0,9,0");
    f.mode.SButtonAdClick();
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{std::string(msg::kAddFull)});
}

// With no answers scripted, the editor refuses its first query. For the two quantity operations
// this comes after the name was accepted, so a quantity must not enter the table or the list until
// it has its first unit.
TEST(SettingsMode, ARefusedUnitEditorAddsNothing) {
    using Operation = void (SettingsMode::*)();
    for (const Operation operation :
         {&SettingsMode::SButtonAdClick, &SettingsMode::SButtonIsClick, &SettingsMode::SButtonChClick,
          &SettingsMode::SButtonQAClick, &SettingsMode::SButtonQIClick}) {
        Fixture f;
        // Used by the quantity operations only; the unit operations ask for no name.
        f.dialogs.textAnswers = {"N"};
        (f.mode.*operation)();
        EXPECT_EQ(f.units.asked.size(), 1u);
        EXPECT_FALSE(f.document.Changed());
        EXPECT_EQ(f.panel.entries, (std::vector<std::string>{"A", "B"}));
    }
}

TEST(SettingsMode, UnitsAreInsertedAndChangedAtTheCurrentRow) {
    Fixture f(Table({"B,z,1,0,9,0", "A,a,1,0,9,0", "A,x,1,0,9,0", "A,x,1,0,9,0"}));
    f.Select(1);
    f.units.answers = {kUnit};
    f.mode.SButtonIsClick();
    EXPECT_EQ(f.units.asked.at(0).title, "<<A>> 插入一單位");
    EXPECT_EQ(f.Working(),
              Table({"B,z,1,0,9,0", "A,n,2,0,9,0", "A,a,1,0,9,0", "A,x,1,0,9,0", "A,x,1,0,9,0"}));
    EXPECT_EQ(f.mode.Row(0)[0], "n");
    EXPECT_EQ(f.panel.row, 0u);

    // Two equal lines: the table changes the first, the grid shows the change where the user is.
    f.panel.row = 3;
    f.units.answers = {UnitTexts{"y", "1", "0", "9", "0"}};
    f.mode.SButtonChClick();
    EXPECT_EQ(f.units.asked.at(1).title, "<<A：x>> 設定修正");
    EXPECT_EQ(f.units.asked.at(1).prompt, msg::kChangePrompt);
    EXPECT_EQ(f.units.asked.at(1).start, (UnitTexts{"x", "1", "0", "9", "0"}));
    EXPECT_EQ(f.Working(),
              Table({"B,z,1,0,9,0", "A,n,2,0,9,0", "A,a,1,0,9,0", "A,y,1,0,9,0", "A,x,1,0,9,0"}));
    EXPECT_EQ(f.mode.Row(3)[0], "y");
    EXPECT_EQ(f.mode.Row(2)[0], "x");
    EXPECT_EQ(f.panel.row, 3u);
}

// The scripted "no" serves the first removal only; later ones find the script used up and are
// confirmed. The row number is kept while it still exists, so removing row 0 leaves row 0 current
// with the next unit in it.
TEST(SettingsMode, RemovingAUnitAsksFirstAndKeepsTheRowWhereItWas) {
    Fixture f(Table({"A,a,1,0,9,0", "A,b,1,0,9,0", "A,c,1,0,9,0"}));
    f.panel.row = 2;
    f.dialogs.confirmAnswers = {false};
    f.mode.SButtonDlClick();
    EXPECT_EQ(f.dialogs.confirmations, std::vector<std::string>{"確定要刪除<<A：c>> ?"});
    EXPECT_FALSE(f.document.Changed());
    f.mode.SButtonDlClick(); // Yes
    EXPECT_EQ(f.Working(), Table({"A,a,1,0,9,0", "A,b,1,0,9,0"}));
    EXPECT_EQ(f.panel.row, 1u); // the last row went: the new last row is current
    f.panel.row = 0;
    f.mode.SButtonDlClick();
    EXPECT_EQ(f.Working(), Table({"A,b,1,0,9,0"}));
    EXPECT_EQ(f.panel.row, 0u);
}

// The new unit lands in row 2, after "a" and "b", and removing it brings the text back to what it
// was. OK then reports no change, because the resulting text counts and not the edits made on the
// way.
TEST(SettingsMode, AddingThenRemovingAUnitLeavesNothingToWrite) {
    Fixture f;
    const std::string before = f.File();
    f.units.answers = {kUnit};
    f.mode.SButtonAdClick();
    EXPECT_TRUE(f.document.Changed());
    f.panel.row = 2;
    f.mode.SButtonDlClick();
    f.mode.SButtonSureClick();
    EXPECT_EQ(f.panel.left, std::vector<bool>{false});
    EXPECT_EQ(f.File(), before);
}

// One fixture runs through all four operations, so each step starts from the table the last one
// left, and the recorded queries are numbered across the whole test.
TEST(SettingsMode, QuantitiesAreAddedInsertedRenamedAndRemoved) {
    Fixture f;
    f.Select(1);
    f.dialogs.textAnswers = {"N"};
    f.units.answers = {kUnit};
    f.mode.SButtonQAClick();
    EXPECT_EQ(f.dialogs.queries.at(0).title, msg::kAddQuantityTitle);
    EXPECT_EQ(f.dialogs.queries.at(0).prompt, msg::kNamePrompt);
    EXPECT_EQ(f.units.asked.at(0).title, "新增量別<<N>> 增加一單位");
    // "B" was selected, but adding puts the new quantity at the end of the list and selects it.
    EXPECT_EQ(f.panel.entries, (std::vector<std::string>{"A", "B", "N"}));
    EXPECT_EQ(f.panel.selected, 2u);
    EXPECT_EQ(f.panel.label, "N");
    EXPECT_EQ(f.mode.RowCount(), 1u);
    EXPECT_EQ(f.panel.focus, "grid");

    f.Select(0);
    f.dialogs.textAnswers = {"M"};
    f.units.answers = {kUnit};
    f.mode.SButtonQIClick();
    EXPECT_EQ(f.dialogs.queries.at(1).title, msg::kInsertQuantityTitle);
    // Inserting, unlike adding, goes by the selection: "M" lands before the selected "A", at the
    // top of the table.
    EXPECT_EQ(f.document.Working().Line(0), "M,n,2,0,9,0");
    EXPECT_EQ(f.panel.selected, 0u);
    EXPECT_EQ(f.panel.label, "M");

    // Renaming: every line of the quantity, the list entry in place, the grid row kept.
    f.Select(1);
    f.panel.row = 1;
    f.panel.focus.clear();
    f.dialogs.textAnswers = {"Z"};
    f.mode.SButtonQCClick();
    EXPECT_EQ(f.dialogs.queries.at(2).title, msg::kRenameQuantityTitle);
    EXPECT_EQ(f.dialogs.queries.at(2).prompt, "原量別名稱為: A，  修正為：");
    EXPECT_EQ(f.dialogs.queries.at(2).initial, "A");
    EXPECT_EQ(f.panel.entries, (std::vector<std::string>{"M", "Z", "B", "N"}));
    EXPECT_EQ(f.panel.selected, 1u);
    EXPECT_EQ(f.panel.label, "Z");
    EXPECT_EQ(f.panel.row, 1u);
    EXPECT_EQ(f.panel.focus, "list");

    f.dialogs.confirmAnswers = {true};
    f.mode.SButtonQDClick();
    EXPECT_EQ(f.dialogs.confirmations, std::vector<std::string>{"確定要刪除<<Z>> 整個量別？"});
    // Both lines of "Z" go at once, and the selection moves from entry 1 to entry 0.
    EXPECT_EQ(f.Working(), Table({"M,n,2,0,9,0", "B,c,1,0,9,0", "N,n,2,0,9,0"}));
    EXPECT_EQ(f.panel.selected, 0u);
    EXPECT_EQ(f.panel.label, "M");
    EXPECT_EQ(f.panel.focus, "grid");
}

TEST(SettingsMode, AQuantityNameIsAskedForAgainUntilItCanBeStored) {
    Fixture f;
    // Five names that are refused for four reasons, then a cancelled box, which ends the loop. For
    // the last name the message quotes only the character that cannot be stored, not the "x"
    // before it.
    f.dialogs.textAnswers = {"", "  ", "a,b", "B", "x\xed\x95\x9c", std::nullopt};
    f.mode.SButtonQAClick();
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<std::string>{std::string(msg::kNameEmpty), std::string(msg::kNameEmpty),
                                        msg::CommaRefused(msg::kQuantityName), msg::NameInUse("B"),
                                        msg::NotBig5(msg::kQuantityName, "\xed\x95\x9c")}));
    // Each time the box comes back with what the user typed.
    EXPECT_EQ(f.dialogs.queries.at(3).initial, "a,b");
    // The unit editor opens only once a name has been accepted.
    EXPECT_TRUE(f.units.asked.empty());
    EXPECT_FALSE(f.document.Changed());

    // A quantity keeps its own name.
    f.dialogs.textAnswers = {"A"};
    f.mode.SButtonQCClick();
    // Still the five messages from before: renaming "A" to "A" is not reported as a name in use,
    // and it leaves the table unchanged.
    EXPECT_EQ(f.dialogs.messages.size(), 5u);
    EXPECT_FALSE(f.document.Changed());
}

TEST(SettingsMode, UnitTextsAreCheckedAndUntouchedOnesKeepTheirBytes) {
    // "\xa4" alone is no text the codec can show: it comes back as U+FFFD.
    Fixture f(Table({"A,a\xa4,1,0,9,0"}));
    // All three answers return the first text just as the editor showed it. The first is refused
    // for its comma, which would split the field, the second for a character outside Big5, and the
    // third goes through.
    f.units.answers = {UnitTexts{"a\xef\xbf\xbd", "1,5", "0", "9", "0"},
                       UnitTexts{"a\xef\xbf\xbd", "\xf0\x9f\x98\x80", "0", "9", "0"},
                       UnitTexts{"a\xef\xbf\xbd", "2", "0", "9", "0"}};
    f.mode.SButtonChClick();
    EXPECT_EQ(f.dialogs.messages,
              (std::vector<std::string>{std::string(msg::kUnitBadText),
                                        msg::NotBig5(msg::kUnitValues, "\xf0\x9f\x98\x80")}));
    // The editor comes back with the refused entry, not with the stored value "1".
    EXPECT_EQ(f.units.asked.at(1).start[1], "1,5");
    // Only the value went from 1 to 2. Encoding the shown name again could not have given back the
    // byte \xa4, so an untouched text has to keep its stored bytes.
    EXPECT_EQ(f.Working(), Table({"A,a\xa4,2,0,9,0"}));
}

TEST(SettingsMode, OkWritesAChangedTableAndCancelDropsIt) {
    Fixture f;
    f.units.answers = {kUnit};
    f.mode.SButtonAdClick();
    const std::string edited = f.Working();
    f.mode.SButtonSureClick();
    EXPECT_EQ(f.panel.left, std::vector<bool>{true});
    EXPECT_EQ(f.File(), edited);

    // Entering again takes a new saved copy, so the cancel below goes back to the table OK has
    // just written and not to the one the fixture started with.
    EXPECT_TRUE(f.mode.Enter());
    f.panel.row = 0;
    f.mode.SButtonDlClick();
    f.mode.SButtonAbrtClick();
    EXPECT_EQ(f.panel.left, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.Working(), edited);
}

TEST(SettingsMode, AFileThatCannotBeWrittenKeepsSettingsModeOn) {
    Fixture f;
    f.units.answers = {kUnit};
    f.mode.SButtonAdClick();
    // A folder under the file's name makes the write fail without touching any permissions.
    std::filesystem::remove(f.dir.path() / "Unit.Txt");
    std::filesystem::create_directory(f.dir.path() / "Unit.Txt");
    f.mode.SButtonSureClick();
    EXPECT_EQ(f.dialogs.errors, std::vector<std::string>{"File access denied"});
    EXPECT_TRUE(f.panel.left.empty());
    EXPECT_TRUE(f.document.Changed()); // the edits stay, for OK again or cancel
}

// Put together by hand because Fixture's constructor writes a readable file and would let Load's
// exception out. The folder in place of the file makes Load throw, yet the document still has a
// table to edit. No unit query is set, as removing a unit needs only a confirmation.
TEST(SettingsMode, OkKeepsAFileThatStartUpCouldNotRead) {
    test::TempFolder dir;
    std::filesystem::create_directory(dir.path() / "Unit.Txt");
    TableDocument document(dir.unitFile());
    EXPECT_THROW(document.Load(), IoError);
    test::FakeCodec codec;
    test::RecordingDialogs dialogs;
    FakePanel panel;
    SettingsMode mode(document, codec, dialogs, panel);
    panel.mode = &mode;
    EXPECT_TRUE(mode.Enter());
    mode.SButtonDlClick(); // a change, confirmed
    mode.SButtonSureClick();
    // OK must not overwrite a file whose contents were not read, so it shows an error and leaves
    // the edits pending.
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{std::string(msg::kUnreadTableKept)});
    EXPECT_TRUE(panel.left.empty()); // settings mode stays
    EXPECT_TRUE(document.Changed());
}

// Answered "no", the question changes nothing; asked again, it is confirmed by default. The third
// click finds the defaults already loaded, so the number of confirmations stays at two.
TEST(SettingsMode, LoadingTheDefaultsAsksOnlyWhenTheyDiffer) {
    Fixture f;
    f.dialogs.confirmAnswers = {false};
    f.mode.SButtonDefClick();
    EXPECT_EQ(f.dialogs.confirmations, std::vector<std::string>{std::string(msg::kLoadDefaults)});
    EXPECT_FALSE(f.document.Changed());
    // Selects "B" first, so that the check for entry 0 shows loading the defaults going back to
    // the first quantity.
    f.Select(1);
    f.mode.SButtonDefClick();
    EXPECT_TRUE(f.document.AtDefaults());
    EXPECT_EQ(f.panel.selected, 0u);
    EXPECT_EQ(f.mode.RowCount(), 10u);
    f.mode.SButtonDefClick();
    EXPECT_EQ(f.dialogs.confirmations.size(), 2u);
    f.mode.SButtonAbrtClick();
    EXPECT_EQ(f.Working(), f.File());
}

// Which operation a key runs in the grid and in the list, told apart by the box it opens.
struct KeyCase {
    // `grid` chooses between the grid's key handler and the list's. An empty `opened` stands for a
    // key that is not handled and opens no box.
    const char* name;
    bool grid;
    SettingsKey key;
    Modifiers modifiers;
    std::string opened; // the unit editor's or the query box's title, or the question asked
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, RunTheirOperation) {
    const KeyCase& c = GetParam();
    // The default table gives "A" two units and holds two quantities, so neither Delete key runs
    // into the refusal to remove the last one, and each gets as far as its question.
    Fixture f;
    const bool handled =
        c.grid ? f.mode.StringGrid1KeyDown(c.key, c.modifiers) : f.mode.ListBox1KeyDown(c.key, c.modifiers);
    EXPECT_EQ(handled, !c.opened.empty());
    std::string opened;
    if (!f.units.asked.empty())
        opened = f.units.asked[0].title;
    else if (!f.dialogs.queries.empty())
        opened = f.dialogs.queries[0].title;
    else if (!f.dialogs.confirmations.empty())
        opened = f.dialogs.confirmations[0];
    EXPECT_EQ(opened, c.opened);
}

// The flags go by position: the first is Ctrl, the second Shift, the third Alt and the fifth a
// held mouse button.
constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{true, false, false, false, false};
constexpr Modifiers kCtrlShift{true, true, false, false, false};
constexpr Modifiers kCtrlAlt{true, false, true, false, false};
constexpr Modifiers kCtrlWithMouse{true, false, false, false, true};

// Enter adds only with Ctrl alone: Shift, Alt or a held mouse button beside it turns it into a
// change. Insert and Delete run their operation with modifiers held too.
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, Keys,
    ::testing::Values(
        KeyCase{"GridCtrlEnterAdds", true, SettingsKey::Enter, kCtrl, "<<A>> 增加一單位"},
        KeyCase{"GridEnterChanges", true, SettingsKey::Enter, kNone, "<<A：a>> 設定修正"},
        KeyCase{"GridCtrlShiftEnterChanges", true, SettingsKey::Enter, kCtrlShift, "<<A：a>> 設定修正"},
        KeyCase{"GridCtrlAltEnterChanges", true, SettingsKey::Enter, kCtrlAlt, "<<A：a>> 設定修正"},
        KeyCase{"GridCtrlEnterWithAButtonHeldChanges", true, SettingsKey::Enter, kCtrlWithMouse,
                "<<A：a>> 設定修正"},
        KeyCase{"GridInsertInserts", true, SettingsKey::Insert, kCtrlShift, "<<A>> 插入一單位"},
        KeyCase{"GridDeleteRemoves", true, SettingsKey::Delete, kNone, "確定要刪除<<A：a>> ?"},
        KeyCase{"ListCtrlEnterAdds", false, SettingsKey::Enter, kCtrl, "新增量別"},
        KeyCase{"ListEnterRenames", false, SettingsKey::Enter, kNone, "量別名稱修正"},
        KeyCase{"ListInsertInserts", false, SettingsKey::Insert, kNone, "插入新量別"},
        KeyCase{"ListDeleteRemoves", false, SettingsKey::Delete, kCtrl, "確定要刪除<<A>> 整個量別？"},
        KeyCase{"OtherKeysAreNotShortcuts", true, SettingsKey::Other, kCtrl, ""}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return row.param.name; });

} // namespace
} // namespace tavrin::rules
