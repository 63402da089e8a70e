/*
 * Checks how the unit table behaves in memory: text is cut into lines, neighbouring lines with the
 * same quantity form a run, and a line of the chosen run is split into five grid columns.
 * Parameterized suites feed small inputs with their expected results through these steps, and
 * plain tests cover editing, comparison and limits. The last tests pin the built-in table byte for
 * byte, then send it through the same listing and grid functions. Each test that needs a table
 * builds its own, so the order of the tests doesn't matter.
 */
#include "Big5Text.h"
#include "core/tavrin_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace tavrin {
namespace {

struct Split {
    std::string text;
    std::vector<std::string> lines;
};

class LineListText : public testing::TestWithParam<Split> {};

TEST_P(LineListText, SplitsAtCrLfOnly) {
    LineList list;
    // The line left by Append must be gone afterwards: SetText replaces the content and doesn't
    // add to it.
    list.Append("left over");
    list.SetText(GetParam().text);
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

// A closing CR LF ends the last line and opens no empty one, so "a" and "a\r\n" both give one
// line. In "a\r\r\n\n" only the middle pair splits, which leaves the first CR on "a\r" and the
// last LF as a line of its own.
INSTANTIATE_TEST_SUITE_P(Cases, LineListText,
                         testing::Values(Split{"", {}}, Split{"a", {"a"}}, Split{"a\r\n", {"a"}},
                                         Split{"\r\n", {""}}, Split{"a\r\n\r\n", {"a", ""}},
                                         Split{"a\r\n\r\nb", {"a", "", "b"}},
                                         Split{"a\rb\nc\r\n", {"a\rb\nc"}}, Split{"a\r\r\n\n", {"a\r", "\n"}},
                                         Split{"\n\r", {"\n\r"}}));

TEST(LineList, TextIsEveryLineWithCrLf) {
    LineList list;
    EXPECT_EQ(list.Text(), "");
    list.Append("a");
    list.Append("");
    // A line may end in a lone CR. The text then holds "b\r\r\n", which must split back into "b\r"
    // for the round trip below to hold.
    list.Append("b\r");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\r\n");
    LineList copy(list.Text());
    EXPECT_EQ(copy.Lines(), list.Lines());
}

TEST(LineList, EditsByIndex) {
    LineList list("b\r\nd\r\n");
    list.Insert(0, "a");
    list.Insert(2, "c");
    list.Insert(list.Count(), "e"); // appends
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    list.Replace(4, "E");
    list.Delete(0);
    EXPECT_EQ(list.Text(), "b\r\nc\r\nd\r\nE\r\n");
    // Four lines are left here. Insert accepts an index equal to the count, so 5 is its first bad
    // index, while Replace, Delete and Line already refuse 4.
    EXPECT_THROW(list.Insert(5, "x"), std::out_of_range);
    EXPECT_THROW(list.Replace(4, "x"), std::out_of_range);
    EXPECT_THROW(list.Delete(4), std::out_of_range);
    EXPECT_THROW(list.Line(4), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

TEST(LineList, ComparesThroughTheText) {
    LineList joined;
    // One line with a CR LF inside equals a list of two lines, because both give the text
    // "a\r\nb\r\n". Equal lists can therefore differ in their line count.
    joined.Append("a\r\nb");
    EXPECT_EQ(joined, LineList("a\r\nb\r\n"));
    EXPECT_FALSE(LineList("a\r\n") == LineList("a\r\n\r\n"));
    EXPECT_FALSE(LineList("a\r\n") == LineList("a \r\n"));
}

TEST(LineQuantity, IsTheTextBeforeTheFirstComma) {
    EXPECT_EQ(LineQuantity("A,b,c"), "A");
    // Spaces belong to the quantity, while a line without a comma has an empty one.
    EXPECT_EQ(LineQuantity(" A ,b"), " A ");
    EXPECT_EQ(LineQuantity(",b"), "");
    EXPECT_EQ(LineQuantity("no comma"), "");
    EXPECT_EQ(LineQuantity(""), "");
}

struct Listing {
    std::string table;
    std::vector<std::string> quantities;
};

class MemoToListCases : public testing::TestWithParam<Listing> {};

TEST_P(MemoToListCases, HasOneEntryPerRun) {
    const LineList table(GetParam().table);
    EXPECT_EQ(MemoToList(table), GetParam().quantities);
    // The one-pass form lists the same entries, each with the run MemoToGrid shows for it.
    std::vector<std::string> listed;
    for (const ListedRun& entry : MemoToListWithRuns(table)) {
        listed.push_back(entry.quantity);
        // A quantity that comes back later is listed again but keeps its first run: for A, B, A
        // both "A" entries must carry the run of the first line.
        const LineRun first = FirstRun(table, entry.quantity);
        EXPECT_EQ(std::make_pair(entry.run.start, entry.run.length),
                  std::make_pair(first.start, first.length))
            << entry.quantity;
    }
    EXPECT_EQ(listed, GetParam().quantities);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoToListCases,
    testing::Values(Listing{"", {}}, Listing{"A,1\r\nA,2\r\nB,1\r\n", {"A", "B"}},
                    Listing{"A,1\r\nB,1\r\nA,2\r\n", {"A", "B", "A"}},
                    Listing{"A,1\r\n\r\nB,1\r\n", {"A", "", "B"}},
                    // an empty quantity at the very start equals the starting previous quantity
                    Listing{"\r\nloose\r\nA,1\r\n", {"A"}},
                    // ... but its lines are the first run of the empty quantity listed later
                    Listing{",x\r\nA,1\r\n,y\r\nA,2\r\n", {"A", "", "A"}},
                    Listing{"A,1\r\n A,1\r\nA ,1\r\n", {"A", " A", "A "}},
                    Listing{"\xaa\xf8,1\r\n\xaa\xf8 ,1\r\n", {"\xaa\xf8", "\xaa\xf8 "}}));

struct GridCase {
    std::string line;
    UnitRow row;
};

class MemoToGridSplit : public testing::TestWithParam<GridCase> {};

TEST_P(MemoToGridSplit, FillsTheFiveColumns) {
    const LineList table(GetParam().line + "\r\n");
    // The key is taken from the line itself, so the "no comma" case is looked up under the empty
    // quantity.
    const auto rows = MemoToGrid(table, LineQuantity(GetParam().line));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], GetParam().row);
}

// After the quantity, up to four more commas fill columns from the left, and whatever remains goes
// into the last column. So "Q,n,1,0,9" puts 9 in the fifth column and leaves the fourth empty, and
// extra commas stay in the fifth as "0,extra".
INSTANTIATE_TEST_SUITE_P(Cases, MemoToGridSplit,
                         testing::Values(GridCase{"Q,n,1,0,9,0", {"n", "1", "0", "9", "0"}},
                                         GridCase{"Q,n,1,0,9,0,extra", {"n", "1", "0", "9", "0,extra"}},
                                         GridCase{"Q,n,1,0,9,0,,", {"n", "1", "0", "9", "0,,"}},
                                         GridCase{"Q,n,1,0,9", {"n", "1", "0", "", "9"}},
                                         GridCase{"Q,n,1", {"n", "", "", "", "1"}},
                                         GridCase{"Q,n", {"", "", "", "", "n"}},
                                         GridCase{"Q,", {"", "", "", "", ""}},
                                         GridCase{"no comma", {"", "", "", "", "no comma"}},
                                         GridCase{"Q, n , 1 ,,,", {" n ", " 1 ", "", "", ""}}));

TEST(MemoToGrid, ShowsOnlyTheFirstRunOfAQuantity) {
    const LineList table("A,a1,1,0,9,0\r\nA,a2,2,0,9,0\r\nB,b1,1,0,9,0\r\nA,a3,3,0,9,0\r\n");
    const auto rows = MemoToGrid(table, "A");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "a1");
    EXPECT_EQ(rows[1][0], "a2");
    EXPECT_EQ(MemoToGrid(table, "B").size(), 1u);
}

TEST(MemoToGrid, GivesNoRowsForAnAbsentQuantity) {
    const LineList table("A,a1,1,0,9,0\r\n");
    EXPECT_TRUE(MemoToGrid(table, "Z").empty());
    // The quantity must match exactly; a trailing space makes it a different one.
    EXPECT_TRUE(MemoToGrid(table, "A ").empty());
    EXPECT_TRUE(MemoToGrid(LineList(), "").empty());
}

TEST(MemoToGrid, HasNoCapOnUnitsUnlessAsked) {
    LineList table;
    // This line moves the run off the start of the table, so a limit that counted table lines
    // instead of rows would give 19 rows below, not 20.
    table.Append("before,x,1,0,9,0");
    for (int i = 0; i < 25; ++i)
        table.Append("Q,u" + std::to_string(i) + ",1,0,9,0");
    const auto rows = MemoToGrid(table, "Q");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[24][0], "u24");
    const auto first = MemoToGrid(table, "Q", 20);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first[19], rows[19]);
}

TEST(GridTitles, AreTheBig5ColumnTitles) {
    const std::array<std::string, 5> expected = {"\xb3\xe6\xa6\xec\xa6\x57\xba\xd9",
                                                 "\xa4\xf1\xb2\x76\xb6\xb5", "\xa5\xad\xb2\xbe\xb6\xb5",
                                                 "\xb7\xa5\xa4\x6a\xad\xc8", "\xb7\xa5\xa4\x70\xad\xc8"};
    EXPECT_EQ(GridTitles(), expected);
}

// FNV-1a folds in each byte by XOR before it multiplies; the product wraps modulo 2^64, as
// unsigned arithmetic does.
std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Big5 has bytes above 0x7f. Where char is signed, these would sign-extend and flip the
        // upper bits of the hash without this cast.
        const auto b = static_cast<unsigned char>(c);
        hash ^= b;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

TEST(DefaultTable, IsTheBuiltInTableInBig5) {
    const std::string text = DefaultTableText();
    EXPECT_EQ(text.size(), 4776u);
    // FNV-1a of the table typed from its documentation and converted with `iconv -t CP950`.
    EXPECT_EQ(Fnv1a64(text), 0x83bdb98116b9298bULL);
    const LineList table(text);
    ASSERT_EQ(table.Count(), 117u);
    EXPECT_EQ(table.Text(), text);
    // "長度,公尺(m),1,0,9.99999E99,0" and "溫度,攝氏(℃),1,24,9.99999E99,-273.15"
    EXPECT_EQ(table.Line(0), "\xaa\xf8\xab\xd7,\xa4\xbd\xa4\xd8(m),1,0,9.99999E99,0");
    EXPECT_EQ(table.Line(22), "\xb7\xc5\xab\xd7,\xc4\xe1\xa4\xf3(\xa2\x4a),1,24,9.99999E99,-273.15");
    for (const std::string& line : table.Lines()) {
        // Five commas give one quantity and exactly five columns, so no built-in line leaves a
        // column out or has a remainder with commas in it.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 5) << line;
        EXPECT_EQ(line.find_first_of("\r\n\x1a "), std::string::npos);
    }
}

TEST(DefaultTable, HasFourteenQuantitiesInOrder) {
    const LineList table(DefaultTableText());
    // The sizes add up to 117, the table's line count, so each quantity forms a single run and its
    // grid shows all its lines. A quantity split over two runs would be listed twice and fail the
    // count below.
    const std::vector<std::pair<const char*, std::size_t>> expected = {
        {"長度", 10}, {"質/重量", 12}, {"溫度", 3},   {"壓力", 13},  {"面積", 11},
        {"體積", 16}, {"密度", 5},     {"速度", 8},   {"加速度", 8}, {"功/能", 9},
        {"功率", 7},  {"熱導係數", 5}, {"熱導率", 5}, {"熱流", 5}};
    const auto quantities = MemoToList(table);
    ASSERT_EQ(quantities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The names above are UTF-8 while the table holds Big5, so they are converted before
        // comparing.
        EXPECT_EQ(quantities[i], Big5FromUtf8(expected[i].first)) << expected[i].first;
        EXPECT_EQ(MemoToGrid(table, quantities[i]).size(), expected[i].second) << expected[i].first;
    }
}

} // namespace
} // namespace tavrin
