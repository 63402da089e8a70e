/*
 * Checks how a typed text becomes the texts of the other units, on the default table and on rows
 * made up in the tests. ConvertEntry turns the typed number into a base value, (typed - offset) /
 * ratio, and UnitValueText turns that base value into a unit's text, ratio * base + offset. A row
 * holds a name, the ratio, the offset, the maximum and the minimum, in that order and as text.
 * Unit numbers start at 1, row indexes at 0. On x86 the closing tests repeat such conversions in
 * changed x87 modes and put the thread's control word back afterwards.
 */
#include "Big5Text.h"
#include "core/tavrin_core.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

std::vector<UnitRow> DefaultRows(const char* quantityUtf8) {
    // The literals in these tests are UTF-8, while the table is searched by its Big5 names, so the
    // name is converted before the lookup. Names that come from MemoToList are passed on
    // unconverted.
    return MemoToGrid(LineList(DefaultTableText()), Big5FromUtf8(quantityUtf8));
}

// What a key release shows: the texts of every unit but the typed one, in unit order.
std::vector<std::string> OtherTexts(const std::vector<UnitRow>& rows, int n, const std::string& typed) {
    const std::optional<double> base = ConvertEntry(rows, n, typed);
    // A refused entry has no base value, so the list holds one marker text instead. A comparison
    // then fails with the marker in its output, and the empty optional is not read.
    if (!base)
        return {"(rejected)"};
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i + 1 != static_cast<std::size_t>(n))
            texts.push_back(UnitValueText(rows[i], *base));
    return texts;
}

struct WorkedConversion {
    const char* quantity; // UTF-8, as in the table
    int unit;
    const char* typed; // nullptr: the page's first remembered entry
    std::vector<std::string> shown;
};

class WorkedConversions : public testing::TestWithParam<WorkedConversion> {};

TEST_P(WorkedConversions, ShowTheListedTexts) {
    const WorkedConversion& c = GetParam();
    const auto rows = DefaultRows(c.quantity);
    // Without a typed text the entry is ratio plus offset of the first row, which is that unit's
    // value at base 1. It therefore fits cases whose unit is 1.
    const std::string typed = c.typed ? c.typed : InitialEntry(rows[0][1], rows[0][2]);
    EXPECT_EQ(OtherTexts(rows, c.unit, typed), c.shown);
}

// In the last length case 1e-3 is typed in unit 4. The first case shows 0.001 for that unit, so
// both have the same base value and the same texts, except that unit 1's "1" now appears and unit
// 4's "0.001" drops out.
INSTANTIATE_TEST_SUITE_P(
    DefaultTable, WorkedConversions,
    testing::Values(WorkedConversion{"長度",
                                     1,
                                     nullptr,
                                     {"1000", "100", "0.001", "3.280839895013", "39.37007874016",
                                      "1.093613298338", "0.0006213711922373", "0.0005399591385", "3.3"}},
                    WorkedConversion{"溫度", 1, nullptr, {"77", "298.15"}},
                    WorkedConversion{"溫度", 1, "-273.15", {"-459.67", "0"}},
                    WorkedConversion{"溫度", 2, "212", {"100", "373.15"}},
                    WorkedConversion{"面積",
                                     1,
                                     nullptr,
                                     {"0.01", "0.0001", "0.000247106", "0.3025", "0.0100833", "0.000103102",
                                      "10.76391041671", "1550.003100006", "1.195990046301",
                                      "3.861021585424E-7"}},
                    // The thermal conductivity per inch of thickness: 241.9 Btu/h/ft^3/F x 24 h x 12 in.
                    WorkedConversion{"熱導係數", 1, "1", {"4.187", "3600", "241.9", "69670"}},
                    // The typed text may be any form of the number.
                    WorkedConversion{"長度",
                                     4,
                                     "1e-3",
                                     {"1", "1000", "100", "3.280839895013", "39.37007874016",
                                      "1.093613298338", "0.0006213711922373", "0.0005399591385", "3.3"}}));

// The entry is a rounded text of ratio + offset, so subtracting the offset and dividing by the
// ratio again could land beside 1. The comparison is exact and would catch an error of one bit in
// the double.
TEST(InitialEntry, StartsEveryDefaultPageAtBaseValueOneExactly) {
    const LineList table(DefaultTableText());
    for (const std::string& quantity : MemoToList(table)) {
        const auto rows = MemoToGrid(table, quantity);
        const std::optional<double> base = ConvertEntry(rows, 1, InitialEntry(rows[0][1], rows[0][2]));
        ASSERT_TRUE(base.has_value());
        EXPECT_EQ(*base, 1.0);
    }
}

// The size is asserted first because rows[4] is read below. With the texts shown for this page,
// 241.9 * 24 * 12 = 69667.2 against 69670 gives a quotient of about 1.00004, inside the tolerance
// of 0.001.
TEST(DefaultTable, ConductivityPerInchAgreesWithThePerFootLineAboveIt) {
    const auto rows = DefaultRows("熱導係數");
    ASSERT_EQ(rows.size(), 5u);
    const Extended perFoot = ReadNumber(rows[3][1]);
    const Extended perInchDay = ReadNumber(rows[4][1]);
    EXPECT_NEAR(static_cast<double>(perInchDay / (perFoot * 24 * 12)), 1.0, 0.001);
}

struct Bound {
    const char* quantity;
    int unit;
    const char* typed;
    bool accepted;
};

class Bounds : public testing::TestWithParam<Bound> {};

// An empty optional stands for two kinds of refusal: a number outside the limits and a text that
// is no number. For the length, 0 and -0 pass but -1e-300 does not: the limit test has no
// tolerance, and -0 compares equal to 0.
TEST_P(Bounds, AcceptOnlyBetweenTheTypedUnitsLimits) {
    const Bound& c = GetParam();
    EXPECT_EQ(ConvertEntry(DefaultRows(c.quantity), c.unit, c.typed).has_value(), c.accepted) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(DefaultTable, Bounds,
                         testing::Values(Bound{"長度", 1, "9.99999E99", true},
                                         Bound{"長度", 1, "1e100", false}, Bound{"長度", 1, "0", true},
                                         Bound{"長度", 1, "-0", true}, Bound{"長度", 1, "-1", false},
                                         Bound{"長度", 1, "-1e-300", false},
                                         Bound{"溫度", 1, "-273.15", true},
                                         Bound{"溫度", 1, "-273.16", false},
                                         Bound{"溫度", 2, "-459.67", true}, Bound{"溫度", 3, "-0.001", false},
                                         // refused text is an outcome, not an error
                                         Bound{"長度", 1, "", false}, Bound{"長度", 1, "-", false},
                                         Bound{"長度", 1, "1e5000", false}, Bound{"長度", 1, "12a", false}));

TEST(ConvertEntry, ShowsConvertedValuesOutsideTheirOwnUnitsLimits) {
    // Unit b would refuse -30 if typed; shown, it is not checked.
    const std::vector<UnitRow> rows = {{"a", "1", "0", "100", "0"}, {"b", "1", "-50", "10", "0"}};
    // The base value is (20 - 0) / 1 = 20, and unit b shows 20 * 1 - 50 = -30, below its own
    // minimum of 0.
    const std::optional<double> base = ConvertEntry(rows, 1, "20");
    ASSERT_TRUE(base);
    EXPECT_EQ(UnitValueText(rows[1], *base), "-30");
}

// The message is returned as a std::string because the pointer from what() does not outlive the
// exception. If nothing is thrown, the marker differs from the expected messages and the
// comparison fails.
std::string FloatMessage(const std::vector<UnitRow>& rows, int n, const char* typed) {
    try {
        ConvertEntry(rows, n, typed);
    } catch (const FloatError& e) {
        return e.what();
    }
    return "(no FloatError)";
}

TEST(ConvertEntry, RaisesFloatErrorsWithTheirMessages) {
    // The wide limits let both entries through to the division. (5 - 3) / 0 is a division by zero,
    // while (3 - 3) / 0 is 0 / 0, an invalid operation.
    const std::vector<UnitRow> zeroRatio = {{"z", "0", "3", "9.99999E99", "-9.99999E99"}};
    EXPECT_EQ(FloatMessage(zeroRatio, 1, "5"), "Floating point division by zero");
    EXPECT_EQ(FloatMessage(zeroRatio, 1, "3"), "Invalid floating point operation");
    const std::vector<UnitRow> plain = {{"m", "1", "0", "9.99999E99", "0"},
                                        {"tiny", "1e-300", "0", "1e308", "0"}};
    EXPECT_EQ(FloatMessage(plain, 1, "1e400"), "Floating point overflow"); // held before the limit test
    // 1e300 is below this unit's maximum of 1e308, but 1e300 / 1e-300 = 1e600 does not fit a
    // double.
    EXPECT_EQ(FloatMessage(plain, 2, "1e300"), "Floating point overflow"); // the base value
    // The way out can overflow too: 1e300 * 1e300 = 1e600.
    EXPECT_THROW(UnitValueText({"huge", "1e300", "0", "1", "0"}, 1e300), FloatError);
}

TEST(UnitValueText, ShowsTheOffsetForAUnitWithRatioZero) {
    // 0 * 123 + 5 = 5. A ratio of zero is an error in ConvertEntry, which divides by it, but not
    // here, where it is a factor.
    EXPECT_EQ(UnitValueText({"z", "0", "5", "9.99999E99", "0"}, 123.0), "5");
}

TEST(UnitValueText, AddsTheOffsetToTheUnroundedProduct) {
    // (2^30 + 1)^2 = 2^60 + 2^31 + 1 needs 61 bits: a double product would lose the 1.
    const UnitRow row = {"u", "1073741825", "-1152921506754330624", "9.99999E99", "-9.99999E99"};
    // The offset is -(2^60 + 2^31), so the exact product leaves 1. Rounded to 53 bits before the
    // addition, the product would leave 0.
    EXPECT_EQ(UnitValueText(row, 1073741825.0), "1");
}

std::string NumberTextMessage(const std::vector<UnitRow>& rows, int n, const char* typed) {
    try {
        ConvertEntry(rows, n, typed);
    } catch (const NumberTextError& e) {
        return e.what();
    }
    return "(no NumberTextError)";
}

TEST(ConvertEntry, PassesOnABadTableTextWithTheWholeText) {
    EXPECT_EQ(NumberTextMessage({{"u", " 1 x", "0", "9", "0"}}, 1, "1"),
              "' 1 x' is not a valid floating point value");
    // Read in order ratio, offset, maximum, minimum: the first bad one is named.
    EXPECT_EQ(NumberTextMessage({{"u", "1", "0", "9.9.9", "abc"}}, 1, "1"),
              "'9.9.9' is not a valid floating point value");
    EXPECT_EQ(NumberTextMessage({{"u", "1", "0", "9", "abc"}}, 1, "1"),
              "'abc' is not a valid floating point value");
    // A refused typed text comes first and is no error.
    EXPECT_FALSE(ConvertEntry({{"u", "x", "0", "9", "0"}}, 1, "y").has_value());
    // UnitValueText reads the row's texts itself, so a bad offset is found here without
    // ConvertEntry. FAIL() reports by returning, not by throwing, so the handler does not take it
    // for the expected error.
    try {
        UnitValueText({"u", "1", "3,5", "9", "0"}, 1.0);
        FAIL();
    } catch (const NumberTextError& e) {
        EXPECT_STREQ(e.what(), "'3,5' is not a valid floating point value");
    }
}

TEST(ConvertEntry, TheDecimalSymbolIsForTypedAndShownTextsTheTableKeepsThePoint) {
    const std::vector<UnitRow> rows = {{"a", "1", "0", "9.99999E99", "0"},
                                       {"b", "2.5", "0.5", "9.99999E99", "0"}};
    // "1,5" gives the base value 1.5, and unit b then shows 2.5 * 1.5 + 0.5 = 4.25, written with
    // the comma.
    const std::optional<double> base = ConvertEntry(rows, 1, "1,5", ',');
    ASSERT_TRUE(base);
    EXPECT_EQ(UnitValueText(rows[1], *base, ','), "4,25");
    EXPECT_FALSE(ConvertEntry(rows, 1, "1.5", ',').has_value());
    EXPECT_EQ(InitialEntry("2.5", "0.25", ','), "2,75");
    // A table text with the user's symbol in it is no number: the file could never have held it.
    EXPECT_THROW(ConvertEntry({{"c", "2,5", "0", "9.99999E99", "0"}}, 1, "1", ','), NumberTextError);
}

#if defined(__i386__) || defined(__x86_64__)
// Everything the number rules give for a spread of texts and for every default unit, as text.
std::vector<std::string> NumberRuleResults() {
    std::vector<std::string> results;
    // A 53-bit significand carries about 16 decimal digits, so a loss of precision in the x87 unit
    // can show up in these 18-digit texts.
    for (const char* text :
         {"0.1", "1234.5678901234567", "12345678901234567891", "3.86102158542446E-07", "-273.15"})
        results.push_back(NumberText(ReadNumber(text), 18));
    const LineList table(DefaultTableText());
    for (const std::string& quantity : MemoToList(table)) {
        const auto rows = MemoToGrid(table, quantity);
        for (int n = 1; n <= static_cast<int>(rows.size()); ++n) {
            const UnitRow& row = rows[static_cast<std::size_t>(n) - 1];
            // Each unit is typed in twice: with its value at base 1, and with a number of 17
            // digits. If the limits refuse an entry, the marker text joins the results and has to
            // match as well.
            for (const std::string& typed : {InitialEntry(row[1], row[2]), std::string("1234.5678901234567")})
                for (std::string& text : OtherTexts(rows, n, typed))
                    results.push_back(std::move(text));
        }
    }
    return results;
}

unsigned short FpuControlWord() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

// The control word belongs to the thread and stays set after the call, so a caller has to load the
// earlier word again.
void SetFpuControlWord(unsigned short word) {
    __asm__ volatile("fldcw %0" : : "m"(word) : "memory");
}

// The x87 mode a caller may be in: 53 bits is where Windows starts each new thread, 24 bits what
// some graphics drivers set, and a changed rounding direction.
class CallerFpuMode : public testing::TestWithParam<unsigned short> {};

TEST_P(CallerFpuMode, ChangesNoResultAndIsPutBack) {
    const std::vector<std::string> expected = NumberRuleResults();
    // Without a lower bound on the count, two empty lists would compare equal and the test would
    // prove nothing.
    ASSERT_GT(expected.size(), 200u);
    const unsigned short saved = FpuControlWord();
    SetFpuControlWord(GetParam());
    std::vector<std::string> results;
    // An exception must not leave the changed mode behind for the tests that follow, so the word
    // is restored before it is passed on.
    try {
        results = NumberRuleResults();
    } catch (...) {
        SetFpuControlWord(saved);
        throw;
    }
    // The word is read before the restore, which would overwrite what the number rules left
    // behind. The comparisons come after it, so GoogleTest's own code runs in the saved mode.
    const unsigned short after = FpuControlWord();
    SetFpuControlWord(saved);
    EXPECT_EQ(after, GetParam());
    EXPECT_EQ(results, expected);
}

// Bits 8 and 9 of the word select the precision, bits 10 and 11 the rounding. 0x027f is 53 bits
// and 0x007f is 24 bits, both to nearest; 0x0b7f is 64 bits rounding up. The low six bits are set,
// which masks the exceptions.
INSTANTIATE_TEST_SUITE_P(Modes, CallerFpuMode, testing::Values(0x027f, 0x007f, 0x0b7f));
#endif

} // namespace
} // namespace tavrin
