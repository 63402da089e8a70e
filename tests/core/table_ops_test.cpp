/*
 * Checks the edits of a unit table kept as comma-separated lines, a quantity followed by the five
 * texts of a unit, mostly by comparing the table's whole text afterwards. Two parameterized suites
 * run lists of cases: one pairs a starting table with the expected result, the other expects a
 * refusal and an untouched table. The remaining tests check names, and what the edits return for
 * the views: the entries, the selected index, the current row and the unit count. Several of these
 * run edits in sequence on one table, so their expectations depend on the order of the calls.
 */
#include "Big5Text.h"
#include "core/DefaultTable.h"
#include "core/TableOps.h"
#include "core/UnitTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// An empty string becomes a blank line of the table, which the blank-line case below relies on.
LineList Table(std::initializer_list<const char*> lines) {
    LineList table;
    for (const char* line : lines)
        table.Append(line);
    return table;
}

// Reads the line back through a one-line table, so the row has the cells the grid would show, even
// for a line with too few or too many fields. The edits look a line up by such a row. The at(0)
// throws if the grid gives no row.
UnitRow Cells(const std::string& line) {
    return MemoToGrid(LineList(line + "\r\n"), LineQuantity(line)).at(0);
}

// The quantity is not among the five cells; the edit writes it in front, so adding this to A gives
// "A,n,2,0,9,0".
const UnitRow kNew = {"n", "2", "0", "9", "0"};

// ---- Edits as before/after tables -------------------------------------------------------------

struct EditCase {
    const char* name;
    LineList before;
    // May hold expectations of its own on the returned row. That row counts the quantity's units,
    // not the table's lines: inserting before "A,a" in a table that starts with "B,c" gives row 0,
    // though the new line is the table's second.
    std::function<void(LineList&)> edit;
    LineList after;
};

class TableEdit : public testing::TestWithParam<EditCase> {};

TEST_P(TableEdit, GivesTheExpectedTable) {
    // A copy, because GetParam returns a const reference to the case.
    LineList table = GetParam().before;
    GetParam().edit(table);
    // Comparing the whole text also catches a change to lines the edit had no business with, or to
    // their order.
    EXPECT_EQ(table.Text(), GetParam().after.Text());
}

// The lines of one quantity may lie in several runs. Adding a unit extends the first run, while
// renaming or removing a quantity reaches its later runs too. Units are found by their content, so
// of two identical lines the first is acted on. A line without a comma belongs to the empty
// quantity, and a rename puts the new name and a comma in front of it: "no comma" becomes "N,no
// comma".
const std::vector<EditCase> kEdits = {
    {"AddGoesAfterTheFirstRun", Table({"A,a,1,0,9,0", "A,b,1,0,9,0", "B,c,1,0,9,0", "A,d,1,0,9,0"}),
     [](LineList& t) { EXPECT_EQ(AddUnit(t, "A", kNew).row, 2u); },
     Table({"A,a,1,0,9,0", "A,b,1,0,9,0", "A,n,2,0,9,0", "B,c,1,0,9,0", "A,d,1,0,9,0"})},
    // A blank line has the empty quantity: it starts a run of its own, not more of A's.
    {"AddStopsAtABlankLineAfterTheRun", Table({"A,a,1,0,9,0", "", "B,c,1,0,9,0"}),
     [](LineList& t) { EXPECT_EQ(AddUnit(t, "A", kNew).row, 1u); },
     Table({"A,a,1,0,9,0", "A,n,2,0,9,0", "", "B,c,1,0,9,0"})},
    {"AddToTheLastRunAppends", Table({"A,a,1,0,9,0", "B,c,1,0,9,0"}),
     [](LineList& t) { AddUnit(t, "B", kNew); }, Table({"A,a,1,0,9,0", "B,c,1,0,9,0", "B,n,2,0,9,0"})},
    {"AddToAQuantityWithoutLinesAppends", Table({"A,a,1,0,9,0"}), [](LineList& t) { AddUnit(t, "Z", kNew); },
     Table({"A,a,1,0,9,0", "Z,n,2,0,9,0"})},
    {"InsertAtTheFirstRowPutsItFirst", Table({"B,c,1,0,9,0", "A,a,1,0,9,0", "A,b,1,0,9,0"}),
     [](LineList& t) { EXPECT_EQ(InsertUnit(t, "A", Cells("A,a,1,0,9,0"), kNew).row, 0u); },
     Table({"B,c,1,0,9,0", "A,n,2,0,9,0", "A,a,1,0,9,0", "A,b,1,0,9,0"})},
    {"InsertAtAnIdenticalRowActsOnTheFirst", Table({"A,a,1,0,9,0", "A,x,1,0,9,0", "A,x,1,0,9,0"}),
     [](LineList& t) { EXPECT_EQ(InsertUnit(t, "A", Cells("A,x,1,0,9,0"), kNew).row, 1u); },
     Table({"A,a,1,0,9,0", "A,n,2,0,9,0", "A,x,1,0,9,0", "A,x,1,0,9,0"})},
    {"ChangeAnIdenticalRowActsOnTheFirst", Table({"A,x,1,0,9,0", "A,x,1,0,9,0"}),
     [](LineList& t) { EXPECT_EQ(ChangeUnit(t, "A", Cells("A,x,1,0,9,0"), kNew).row, 0u); },
     Table({"A,n,2,0,9,0", "A,x,1,0,9,0"})},
    {"ALineWithAnExtraFieldIsFoundByItsRowLine", Table({"A,b,1,0,9,0", "A,a,1,0,9,0,7"}),
     [](LineList& t) { EXPECT_EQ(ChangeUnit(t, "A", Cells("A,a,1,0,9,0,7"), kNew).row, 1u); },
     Table({"A,b,1,0,9,0", "A,n,2,0,9,0"})},
    {"RemoveAnIdenticalRowActsOnTheFirst",
     Table({"A,x,1,0,9,0", "A,y,1,0,9,0", "B,x,1,0,9,0", "A,x,1,0,9,0"}),
     [](LineList& t) { RemoveUnit(t, "A", Cells("A,x,1,0,9,0"), 0); },
     Table({"A,y,1,0,9,0", "B,x,1,0,9,0", "A,x,1,0,9,0"})},
    {"AddQuantityAppends", Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}),
     [](LineList& t) { AddQuantity(t, "N", kNew); }, Table({"A,a,1,0,9,0", "B,b,1,0,9,0", "N,n,2,0,9,0"})},
    {"InsertQuantityBeforeTheFirstEntryPutsItFirst", Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}),
     [](LineList& t) { InsertQuantity(t, "N", "A", kNew); },
     Table({"N,n,2,0,9,0", "A,a,1,0,9,0", "B,b,1,0,9,0"})},
    {"InsertQuantityGoesBeforeTheFirstRunOfTheEntry", Table({"A,a,1,0,9,0", "B,b,1,0,9,0", "A,c,1,0,9,0"}),
     [](LineList& t) { InsertQuantity(t, "N", "A", kNew); },
     Table({"N,n,2,0,9,0", "A,a,1,0,9,0", "B,b,1,0,9,0", "A,c,1,0,9,0"})},
    {"InsertQuantityBeforeNothingAppends", Table({"A,a,1,0,9,0"}),
     [](LineList& t) { InsertQuantity(t, "N", std::nullopt, kNew); }, Table({"A,a,1,0,9,0", "N,n,2,0,9,0"})},
    {"RenameReachesEveryRun", Table({"A,a,1,0,9,0", "B,b,1,0,9,0", "A,c,1,0,9,0", "AA,d,1,0,9,0"}),
     [](LineList& t) { RenameQuantity(t, "A", "N", 0); },
     Table({"N,a,1,0,9,0", "B,b,1,0,9,0", "N,c,1,0,9,0", "AA,d,1,0,9,0"})},
    {"RenameToItsOwnNameChangesNothing", Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}),
     [](LineList& t) { RenameQuantity(t, "A", "A", 0); }, Table({"A,a,1,0,9,0", "B,b,1,0,9,0"})},
    {"RenameTheEmptyQuantityKeepsWhatTheGridShowed", Table({"A,a,1,0,9,0", ",b,1,0,9,0", "no comma"}),
     [](LineList& t) { RenameQuantity(t, "", "N", 1); }, Table({"A,a,1,0,9,0", "N,b,1,0,9,0", "N,no comma"})},
    {"RemoveQuantityInTwoRunsRemovesBoth",
     Table({"A,a,1,0,9,0", "B,b,1,0,9,0", "A,c,1,0,9,0", "A,d,1,0,9,0", "C,e,1,0,9,0"}),
     [](LineList& t) { RemoveQuantity(t, "A"); }, Table({"B,b,1,0,9,0", "C,e,1,0,9,0"})},
};

// The case name becomes part of the test's name, so GoogleTest needs it to be unique in the suite
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Ops, TableEdit, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& row) { return row.param.name; });

// ---- Refusals leave the table as it was ---------------------------------------------------------

struct RefusalCase {
    const char* name;
    LineList before;
    // Returns just the refusal, so that edits with different result types and the bare
    // CheckAddUnit fit one list.
    std::function<TableRefusal(LineList&)> edit;
    TableRefusal expected;
};

class TableRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(TableRefused, ChangesNothing) {
    LineList table = GetParam().before;
    // Taken before the edit, so that a refusal coming after part of the work was done would show
    // as a difference.
    const std::string text = table.Text();
    EXPECT_EQ(GetParam().edit(table), GetParam().expected);
    EXPECT_EQ(table.Text(), text);
}

// The leading B line makes the table one line longer than the count: Units("A", 20) has 21 lines.
// A limit that counted lines instead of A's units would thus be noticed at 19.
LineList Units(const char* quantity, int count) {
    LineList table;
    table.Append("B,b,1,0,9,0");
    for (int i = 0; i < count; ++i)
        table.Append(std::string(quantity) + ",u" + std::to_string(i) + ",1,0,9,0");
    return table;
}

// A quantity holds at most 20 units, and a table that already has 25 is refused as well, so the
// check must not test for exactly 20. The last unit of a quantity is refused even when other
// quantities remain. A row whose line was padded for the grid no longer matches the stored text,
// so no edit may fall back on a similar line.
const std::vector<RefusalCase> kRefusals = {
    {"AddAtTwenty", Units("A", 20), [](LineList& t) { return AddUnit(t, "A", kNew).refusal; },
     TableRefusal::UnitsFull},
    {"AddAboveTwenty", Units("A", 25), [](LineList& t) { return CheckAddUnit(t, "A"); },
     TableRefusal::UnitsFull},
    {"InsertAtTwenty", Units("A", 20),
     [](LineList& t) { return InsertUnit(t, "A", Cells("A,u0,1,0,9,0"), kNew).refusal; },
     TableRefusal::UnitsFull},
    {"RemoveTheLastUnit", Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}),
     [](LineList& t) { return RemoveUnit(t, "A", Cells("A,a,1,0,9,0"), 0).refusal; }, TableRefusal::LastUnit},
    {"RemoveTheLastQuantity", Table({"A,a,1,0,9,0", "A,b,1,0,9,0"}),
     [](LineList& t) { return RemoveQuantity(t, "A").refusal; }, TableRefusal::LastQuantity},
    // The leading empty-quantity line is never listed, so removing A would leave no entry.
    {"RemoveTheLastListedQuantity", Table({",x,1,0,9,0", "A,a,1,0,9,0", ",y,1,0,9,0"}),
     [](LineList& t) { return RemoveQuantity(t, "A").refusal; }, TableRefusal::LastQuantity},
    // A short line: the grid shows "a","","","","1" and its row line is "A,a,,,,1".
    {"ChangeAShortLine", Table({"A,a,1", "A,b,1,0,9,0"}),
     [](LineList& t) { return ChangeUnit(t, "A", Cells("A,a,1"), kNew).refusal; },
     TableRefusal::RowLineMissing},
    {"InsertAtAShortLine", Table({"A,a,1", "A,b,1,0,9,0"}),
     [](LineList& t) { return InsertUnit(t, "A", Cells("A,a,1"), kNew).refusal; },
     TableRefusal::RowLineMissing},
    {"RemoveAShortLine", Table({"A,a,1", "A,b,1,0,9,0"}),
     [](LineList& t) { return RemoveUnit(t, "A", Cells("A,a,1"), 0).refusal; }, TableRefusal::RowLineMissing},
    {"ACommaInAValue", Table({"A,a,1,0,9,0"}),
     [](LineList& t) {
         // Written out, the line would be "A,n,1,5,0,9,0": seven fields instead of six, with the
         // later values shifted by one.
         return AddUnit(t, "A", {"n", "1,5", "0", "9", "0"}).refusal;
     },
     TableRefusal::BadText},
    {"ACarriageReturnInAName", Table({"A,a,1,0,9,0"}),
     [](LineList& t) {
         // The table's text separates lines with CR LF, so a cell must not contain a line-break
         // character.
         return ChangeUnit(t, "A", Cells("A,a,1,0,9,0"), {"a\rb", "1", "0", "9", "0"}).refusal;
     },
     TableRefusal::BadText},
};

INSTANTIATE_TEST_SUITE_P(Ops, TableRefused, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

// ---- Quantity names ----------------------------------------------------------------------------

TEST(QuantityName, RefusedNamesNeverReachTheTable) {
    // The last line has the empty quantity, yet the empty name must be refused as Empty, not as
    // InUse.
    const LineList start = Table({"A,a,1,0,9,0", "B,b,1,0,9,0", ",e,1,0,9,0"});
    struct Case {
        std::string name;
        NameRefusal expected;
    };
    // Names are compared exactly: "A " is free although A exists. In these literals a hex escape
    // takes in any hex digits that follow it, so a letter from A to F right after one would change
    // the byte; N and M end it.
    const Case cases[] = {
        {"", NameRefusal::Empty},
        {"N,M", NameRefusal::Comma},
        {"N\r\nM", NameRefusal::Control},
        {"N\x1aM", NameRefusal::Control},
        {"B", NameRefusal::InUse},
        {"A ", NameRefusal::None},
        // Blanks alone look like no name in the list, the tab and the label: half-width, the Big5
        // full-width space A1 40, and both mixed. A name that only starts with a full-width space,
        // or the trail byte "@" alone, is a name.
        {"   ", NameRefusal::Empty},
        {"\xA1\x40", NameRefusal::Empty},
        {" \xA1\x40 ", NameRefusal::Empty},
        {"\xA1\x40N", NameRefusal::None},
        {"@", NameRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckQuantityName(start, c.name), c.expected);
        // An accepted name would change the table, so the edits below get the refused ones alone.
        if (c.expected == NameRefusal::None)
            continue;
        // The unary plus turns the lambdas into plain function pointers; without it their types
        // differ and the braced list has no common type.
        for (const auto& op :
             {+[](LineList&t, const std::string&n) { return AddQuantity(t, n, kNew); },
              +[](LineList&t, const std::string&n) { return InsertQuantity(t, n, "B", kNew); },
              +[](LineList&t, const std::string&n) { return RenameQuantity(t, "A", n, 0); }}) {
            // A fresh copy for each edit, so one that wrongly changed the table cannot affect the
            // next.
            LineList table = start;
            EXPECT_EQ(op(table, c.name).name, c.expected);
            EXPECT_EQ(table.Text(), start.Text());
        }
    }
    // The third argument is the name the quantity has now. Keeping it is no clash, while taking
    // another quantity's name still is.
    EXPECT_EQ(CheckQuantityName(start, "A", std::string_view("A")), NameRefusal::None);
    EXPECT_EQ(CheckQuantityName(start, "B", std::string_view("A")), NameRefusal::InUse);
}

// ---- What the views select afterwards ----------------------------------------------------------

TEST(ListEdits, SelectTheEntryOfTheNewOrRenamedQuantity) {
    // The four edits below build on one another: each expected list starts from the result of the
    // edit before.
    LineList table = Table({"A,a,1,0,9,0", "B,b,1,0,9,0", "C,c,1,0,9,0"});

    ListEdit added = AddQuantity(table, "N", kNew);
    EXPECT_EQ(added.quantities, (std::vector<std::string>{"A", "B", "C", "N"}));
    // A zero-based index into the returned entries, here the appended N after A, B and C.
    EXPECT_EQ(added.selected, 3u);

    ListEdit inserted = InsertQuantity(table, "M", "B", kNew);
    EXPECT_EQ(inserted.quantities, (std::vector<std::string>{"A", "M", "B", "C", "N"}));
    EXPECT_EQ(inserted.selected, 1u);
    EXPECT_EQ(MemoToGrid(table, "M"), std::vector<UnitRow>{kNew});

    // The 3 is the index of C in A, M, B, C, N. The renamed entry keeps its place, so the
    // selection stays there.
    ListEdit renamed = RenameQuantity(table, "C", "K", 3);
    EXPECT_EQ(renamed.quantities, (std::vector<std::string>{"A", "M", "B", "K", "N"}));
    EXPECT_EQ(renamed.selected, 3u);

    ListEdit removed = RemoveQuantity(table, "B");
    EXPECT_EQ(removed.quantities, (std::vector<std::string>{"A", "M", "K", "N"}));
    // After a removal the first entry is selected, not the neighbour of B, which was at index 2.
    EXPECT_EQ(removed.selected, 0u);
}

TEST(ListEdits, RenamingALeadingEmptyRunSelectsItsNewEntry) {
    // The leading "" run is unlisted; its entry further down shows that first run's units.
    LineList table = Table({",x,1,0,9,0", "A,a,1,0,9,0", ",y,1,0,9,0"});
    // The index passed to the rename below is that of the "" entry, so the test stops here if the
    // list differs.
    ASSERT_EQ(MemoToList(table), (std::vector<std::string>{"A", ""}));
    ListEdit renamed = RenameQuantity(table, "", "N", 1);
    // Both empty runs get the name, and the leading one becomes listed now that it has one. N
    // therefore appears twice, and the selection moves from index 1 to the first N at 0.
    EXPECT_EQ(renamed.quantities, (std::vector<std::string>{"N", "A", "N"}));
    EXPECT_EQ(renamed.selected, 0u);
}

TEST(ListEdits, RenamingAQuantityWithoutLinesSelectsAnEntryThatExists) {
    LineList table = Table({"A,a,1,0,9,0", "B,b,1,0,9,0"});
    // No line belongs to Z, so nothing is renamed and the index passed in comes back, still within
    // the two entries.
    ListEdit renamed = RenameQuantity(table, "Z", "N", 1);
    EXPECT_EQ(table.Text(), Table({"A,a,1,0,9,0", "B,b,1,0,9,0"}).Text());
    EXPECT_EQ(renamed.quantities, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(renamed.selected, 1u);
}

TEST(ListEdits, AnEmptyTableTakesANewQuantityAndTheDefaults) {
    LineList table;
    // With no entries there is nothing to insert before, hence nullopt; the new quantity becomes
    // the table's first line.
    ListEdit inserted = InsertQuantity(table, "N", std::nullopt, kNew);
    EXPECT_EQ(inserted.quantities, std::vector<std::string>{"N"});
    EXPECT_EQ(table.Text(), "N,n,2,0,9,0\r\n");

    LineList empty;
    const LineList defaults(DefaultTableText());
    ListEdit loaded = LoadDefaults(empty, defaults);
    EXPECT_EQ(empty.Text(), defaults.Text());
    // Depends on the built-in table, so this number changes when a quantity is added to it or
    // removed.
    EXPECT_EQ(loaded.quantities.size(), 14u);
    EXPECT_EQ(loaded.selected, 0u);
}

// ---- Units: rows, counts and the add loop's stop -----------------------------------------------

TEST(UnitEdits, AddThenRemoveLeavesTheTextEqual) {
    const LineList saved(DefaultTableText());
    LineList table = saved;
    // The built-in table holds its names as Big5 bytes, so the UTF-8 literal would match no line.
    const std::string length = Big5FromUtf8("長度");
    // The row numbers below assume ten units, rows 0 to 9, so the added one lands at row 10.
    ASSERT_EQ(UnitCount(table, length), 10u);

    UnitEdit added = AddUnit(table, length, kNew);
    EXPECT_EQ(added.row, 10u);
    EXPECT_EQ(added.units, 11u);
    // Row and line number agree here because this quantity's lines are the first in the table.
    EXPECT_EQ(table.Line(10), length + ",n,2,0,9,0");
    EXPECT_EQ(MemoToGrid(table, length).back(), kNew);

    // The last argument is the current row, from which the edit works out the row to select
    // afterwards.
    UnitEdit removed = RemoveUnit(table, length, kNew, added.row);
    EXPECT_EQ(removed.units, 10u);
    EXPECT_EQ(removed.row, 9u); // the last row went, so the new last row is current
    EXPECT_EQ(table.Text(), saved.Text());
}

TEST(UnitEdits, NineteenUnitsTakeOneMoreAndThenAreFull) {
    LineList table = Units("A", 19);
    EXPECT_EQ(CheckAddUnit(table, "A"), TableRefusal::None);
    UnitEdit added = AddUnit(table, "A", kNew);
    EXPECT_EQ(added.refusal, TableRefusal::None);
    EXPECT_EQ(added.units, 20u);
    // The add that reaches 20 succeeds and already reports the quantity as full, so a caller
    // adding in a loop can stop without running into a refusal.
    EXPECT_TRUE(added.full());
    EXPECT_EQ(CheckAddUnit(table, "A"), TableRefusal::UnitsFull);
    LineList eighteen = Units("A", 18);
    EXPECT_FALSE(AddUnit(eighteen, "A", kNew).full());
}

TEST(UnitEdits, RemoveKeepsTheCurrentRowUnlessItWasLast) {
    LineList table = Table({"A,a,1,0,9,0", "A,b,1,0,9,0", "A,c,1,0,9,0"});
    // Removing b moves c up to row 1, so the current row keeps its number and now shows c.
    // Removing c then leaves row 0 alone, and the current row drops from 1 to 0.
    EXPECT_EQ(RemoveUnit(table, "A", Cells("A,b,1,0,9,0"), 1).row, 1u);
    EXPECT_EQ(MemoToGrid(table, "A")[1], Cells("A,c,1,0,9,0"));
    EXPECT_EQ(RemoveUnit(table, "A", Cells("A,c,1,0,9,0"), 1).row, 0u);
}

TEST(UnitEdits, ChangeWritesTheQuantityAndTheFiveTexts) {
    const std::string length = Big5FromUtf8("長度");
    LineList table(DefaultTableText());
    // The row is read from the table itself because the change finds its line by these cells.
    const UnitRow first = MemoToGrid(table, length).at(0);
    // The texts are stored as typed: "1.0" and "1E10" must not come back as "1" or "10000000000".
    const UnitRow changed = {Big5FromUtf8("公尺"), "1.0", "0", "1E10", "-5"};
    EXPECT_EQ(ChangeUnit(table, length, first, changed).row, 0u);
    EXPECT_EQ(table.Line(0), length + "," + Big5FromUtf8("公尺") + ",1.0,0,1E10,-5");
    // The changed line replaces the old one, so the built-in table keeps its 117 lines.
    EXPECT_EQ(table.Count(), 117u);
}

} // namespace
