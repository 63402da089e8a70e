/*
 * Checks the two directions between numbers and text: ReadNumber turns text into an extended
 * value, and NumberText writes one with a given count of significant digits. ConvertedText,
 * HoldAsDouble and InitialEntry are tested as steps built around these two. Expected values that
 * no double holds are given by their bits, and readings are compared by bits, so the sign of a
 * zero and the last bit both count. Most tests are tables of cases run through one short
 * parameterised body.
 */
#include "core/tavrin_core.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>

namespace tavrin {

// GoogleTest finds this by argument-dependent lookup, which does not search unnamed namespaces, so
// it must stay outside the one below. The text takes 21 characters plus the terminator; 0.5 prints
// as 3ffe:8000000000000000.
void PrintTo(const ExtendedBits& bits, std::ostream* out) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", bits.signExponent,
                  static_cast<unsigned long long>(bits.significand));
    *out << text;
}

namespace {

// An extended value given by its bits, for values no double holds.
Extended Bits(std::uint16_t signExponent, std::uint64_t significand) {
    return ExtendedFromBits({signExponent, significand});
}

// The expected texts for 13, 9 and 15 significant digits, in this order, so the columns do not run
// by size.
struct WrittenForms {
    const char* value;
    const char* p13;
    const char* p9;
    const char* p15;
};

class NumberTextWorked : public testing::TestWithParam<WrittenForms> {};

// The value is the extended reading of the text, and also the double that holds it.
TEST_P(NumberTextWorked, WritesEachPrecision) {
    const WrittenForms& c = GetParam();
    const Extended extended = ReadNumber(c.value);
    EXPECT_EQ(NumberText(extended, 13), c.p13);
    EXPECT_EQ(NumberText(extended, 9), c.p9);
    EXPECT_EQ(NumberText(extended, 15), c.p15);
    // A double keeps any decimal number of up to 15 digits within its range, so holding the value
    // as one must not change these texts.
    const double held = HoldAsDouble(extended);
    EXPECT_EQ(NumberText(held, 13), c.p13);
    EXPECT_EQ(NumberText(held, 9), c.p9);
    EXPECT_EQ(NumberText(held, 15), c.p15);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextWorked,
    testing::Values(
        WrittenForms{"1000000", "1000000", "1000000", "1000000"},
        WrittenForms{"0.000621371192237334", "0.0006213711922373", "0.000621371192", "0.000621371192237334"},
        WrittenForms{"123456789012", "123456789012", "1.23456789E11", "123456789012"},
        WrittenForms{"1.5E-9", "1.5E-9", "1.5E-9", "1.5E-9"},
        WrittenForms{"-459.67", "-459.67", "-459.67", "-459.67"},
        WrittenForms{"123456789.5", "123456789.5", "123456790", "123456789.5"},
        WrittenForms{"999999999.5", "999999999.5", "1E9", "999999999.5"},
        WrittenForms{"0.00001", "1E-5", "1E-5", "1E-5"}, WrittenForms{"0.0001", "0.0001", "0.0001", "0.0001"},
        WrittenForms{"12345678.123456789", "12345678.12346", "12345678.1", "12345678.1234568"},
        WrittenForms{"3.28083989501312", "3.280839895013", "3.2808399", "3.28083989501312"},
        WrittenForms{"1E15", "1E15", "1E15", "1E15"},
        WrittenForms{"1234567890123.4", "1234567890123", "1.23456789E12", "1234567890123.4"},
        WrittenForms{"3.86102158542446E-07", "3.861021585424E-7", "3.86102159E-7", "3.86102158542446E-7"}));

struct Written {
    Extended value;
    int precision;
    const char* text;
};

class NumberTextForms : public testing::TestWithParam<Written> {};

TEST_P(NumberTextForms, Writes) {
    EXPECT_EQ(NumberText(GetParam().value, GetParam().precision), GetParam().text);
}

// At 13 digits 9999999999999 fits, while 9999999999999.5 rounds up to a 14-digit number and is
// written 1E13. The double 1.45 is about 1.44999999999999996, still below the half at 18 digits,
// so two digits give 1.4. The extended value nearest 1.45 reads as exactly 1.45 at 18 digits and
// gives 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextForms,
    testing::Values(Written{Bits(0x414b, 0x924d692ca61be758), 13, "1E100"}, Written{0.5, 13, "0.5"},
                    Written{2, 13, "2"}, Written{-0.0, 13, "0"},
                    Written{-Bits(0x3fe1, 0x89705f4136b4a597), 13, "-1E-9"},
                    Written{9999999999999, 13, "9999999999999"}, Written{10000000000000, 13, "1E13"},
                    Written{9999999999999.5, 13, "1E13"},
                    Written{Bits(0x3ff1, 0xd1b1b8f5298d421d), 13, "9.999E-5"},
                    // 0.000099999: rounding lifts it into the fixed range
                    Written{Bits(0x3ff1, 0xd1b68de882d82e77), 4, "0.0001"},
                    Written{Bits(0x73e7, 0x9d4be25afec02949), 13, "1.5E4000"},
                    Written{-Bits(0x0c18, 0xc34cd067e3060730), 13, "-2.5E-4000"},
                    // precision below 2 counts as 2, above 18 as 18
                    Written{Extended(1) / 3, 0, "0.33"}, Written{Extended(1) / 3, 1, "0.33"},
                    Written{Extended(1) / 3, 30, "0.333333333333333333"},
                    // halves go away from zero on the 18 digits of the extended value
                    Written{0.125, 2, "0.13"}, Written{-0.125, 2, "-0.13"},
                    Written{Bits(0x3fff, 0xb99999999999999a), 2, "1.5"}, // the extended value nearest 1.45
                    // ... while the double nearest 1.45 lies below the half
                    Written{1.45, 2, "1.4"}));

// The separator replaces the point in both the fixed and the exponent form. ReadNumber gets no
// separator here, so its input keeps the point.
TEST(NumberText, UsesTheDecimalSeparator) {
    EXPECT_EQ(NumberText(1.5, 13, ','), "1,5");
    EXPECT_EQ(NumberText(-0.0625, 13, ','), "-0,0625");
    EXPECT_EQ(NumberText(ReadNumber("1.25e-9"), 13, ','), "1,25E-9");
    EXPECT_EQ(ConvertedText(1234.5, ','), "1234,5");
}

struct Converted {
    double value;
    const char* text;
};

class ConvertedTextCases : public testing::TestWithParam<Converted> {};

TEST_P(ConvertedTextCases, Writes) {
    EXPECT_EQ(ConvertedText(GetParam().value), GetParam().text);
}

// The size of the value decides the digits. 100000000.4 loses its fraction because it is written
// with 9 digits, and 9.87654321012345e-9 also gets 9, while 1.23456789012345e-8 gets 13. The sign
// plays no part: -100000000.4 is shortened the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertedTextCases,
    testing::Values(Converted{100000000, "100000000"}, Converted{100000000.4, "100000000"},
                    Converted{123456789.5, "123456790"}, Converted{999999999.5, "1E9"},
                    Converted{123456789012, "1.23456789E11"}, Converted{0.00001, "1E-5"},
                    Converted{0.0001, "0.0001"}, Converted{-0.0, "0"}, Converted{0, "0"},
                    Converted{1.5e-9, "1.5E-9"}, Converted{9.87654321012345e-9, "9.87654321E-9"},
                    Converted{1.23456789012345e-8, "1.234567890123E-8"},
                    Converted{3.86102158542446E-07, "3.861021585424E-7"},
                    Converted{0.000621371192237334, "0.0006213711922373"},
                    Converted{-100000000.4, "-100000000"}, Converted{DBL_MAX, "1.79769313E308"},
                    Converted{4.9406564584124654e-324, "4.94065646E-324"}));

struct Reading {
    const char* text;
    ExtendedBits value; // sign included
};

class ReadNumberAccepts : public testing::TestWithParam<Reading> {};

TEST_P(ReadNumberAccepts, ReadsExactly) {
    // As numbers, 0 and -0 compare equal; comparing the bits makes the sign of a zero part of the
    // result.
    EXPECT_EQ(BitsOf(ReadNumber(GetParam().text)), GetParam().value) << GetParam().text;
}

ExtendedBits Of(Extended x) {
    return BitsOf(x);
}

// Missing parts count as zero: "." is 0, and "1e" and "1e-" are both 1. Spaces around the number
// are skipped, and leading zeros in the exponent are allowed, so "1e0500" is 1e500. A value too
// small for the type reads as zero and keeps its sign.
INSTANTIATE_TEST_SUITE_P(Table, ReadNumberAccepts,
                         testing::Values(Reading{".", Of(0)}, Reading{"-.", Of(-0.0)},
                                         Reading{"-0", Of(-0.0)}, Reading{"5.", Of(5)},
                                         Reading{".5", Of(0.5)}, Reading{"+.5e+1", Of(5)},
                                         Reading{" 12 ", Of(12)}, Reading{"   -7   ", Of(-7)},
                                         Reading{"1e", Of(1)}, Reading{"1e-", Of(1)},
                                         Reading{"1E3", Of(1000)},
                                         Reading{"0.05", {0x3ffa, 0xcccccccccccccccd}},
                                         Reading{"1e0500", {0x467b, 0xf9b2ff649b8695d7}},
                                         // up to 19 digits with |k| <= 27 read as the nearest extended value
                                         Reading{"0.1", {0x3ffb, 0xcccccccccccccccd}},
                                         Reading{"1234567890123456789", Of(1234567890123456789LL)},
                                         Reading{"123456789012345678e-27", {0x3fde, 0x87bdff2f129c581f}},
                                         Reading{"9.99999E99", {0x414b, 0x924d5f961a253b9a}},
                                         Reading{"0.000621371192237334", {0x3ff4, 0xa2e383cc1eb45e08}},
                                         Reading{"1e-4999", Of(0)}, Reading{"-1e-4999", Of(-0.0)}));

class ReadNumberRejects : public testing::TestWithParam<const char*> {};

TEST_P(ReadNumberRejects, RaisesTheNumberTextError) {
    const std::string text = GetParam();
    try {
        ReadNumber(text);
        // This is reached if the text was accepted. FAIL() returns from the test and throws
        // nothing, so the handler below sees just what ReadNumber raised.
        FAIL() << "accepted '" << text << "'";
    } catch (const NumberTextError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
    }
}

// A text can be refused for its size as well as its form: 1e4933 is beyond the largest extended
// value, about 1.19e4932. 1e-5000 is refused although 1e-4999 reads as zero. Spaces are skipped at
// the ends but not inside, and a tab is refused even at the ends.
INSTANTIATE_TEST_SUITE_P(Table, ReadNumberRejects,
                         testing::Values("1e5000", "1e4999", "1e4933", "", "-", "+", " ", "e5", "--1", "+-1",
                                         "1 2", "1e 5", "1..2", "1,000", "0x10", "\xef\xbc\x91", "\xa2\xb0",
                                         "1\t", "\t1", "1e+-5", "1.5.", "nan", "inf", "1E5000", "1e-5000",
                                         "12 a"));

TEST(ReadNumber, ReachesTheTopOfTheExtendedRange) {
    const Extended top = ReadNumber("-1.18e4932");
    // The value is far outside the double range, so the quotient is what gets converted. The
    // tolerance is smaller than the gap between 1 and its neighbouring doubles: the quotient must
    // round to exactly 1, which still allows an error in the last extended bits.
    EXPECT_NEAR(static_cast<double>(top / Bits(0xfffe, 0xfde7f18a68067525)), 1.0, 1e-17); // -1.18e4932
}

TEST(ReadNumber, TakesTheGivenDecimalSeparator) {
    EXPECT_EQ(ReadNumber("1,5", ','), 1.5);
    EXPECT_EQ(ReadNumber(",", ','), 0);
    EXPECT_THROW(ReadNumber("1.5", ','), NumberTextError);
}

TEST(HoldAsDouble, OverflowsBeyondTheDoubleRangeOnly) {
    // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                HoldAsDouble(ReadNumber("1e0500"));
            } catch (const FloatError& e) {
                EXPECT_STREQ(e.what(), "Floating point overflow");
                throw;
            }
        },
        FloatError);
    EXPECT_THROW(HoldAsDouble(ReadNumber("-1e309")), FloatError);
    // Just above DBL_MAX still rounds to it; half an ulp above does not.
    EXPECT_EQ(HoldAsDouble(Extended(DBL_MAX) * (1 + Extended(0x1p-55))), DBL_MAX);
    // The last bit of DBL_MAX is worth 2^971. The factor 1 + 2^-55 above adds about a quarter of
    // that, which is rounded away; 1 + 2^-53 adds about a whole one, and the value reaches 2^1024.
    EXPECT_THROW(HoldAsDouble(Extended(DBL_MAX) * (1 + Extended(0x1p-53))), FloatError);
    // Too small for a double: silently subnormal or zero.
    EXPECT_EQ(HoldAsDouble(ReadNumber("1e-320")), 1e-320);
    EXPECT_EQ(HoldAsDouble(ReadNumber("1e-400")), 0.0);
}

TEST(InitialEntry, WritesTheSumInExtendedWithFifteenDigits) {
    EXPECT_EQ(InitialEntry("1", "24"), "25");
    // 1.8 and 75.2 have no exact binary form; rounding their sum to 15 digits gives a plain 77.
    EXPECT_EQ(InitialEntry("1.8", "75.2"), "77");
    EXPECT_EQ(InitialEntry("0.000621371192237334", "0"), "0.000621371192237334");
    // The sum of two doubles beyond the double range is written, not held.
    EXPECT_EQ(InitialEntry("1.7e308", "1.7e308"), "3.4E308");
    EXPECT_THROW(InitialEntry("x", "0"), NumberTextError);
    // Each of the two numbers is held as a double before the addition, so 1e400 overflows by
    // itself even though a sum of 3.4e308 is accepted.
    EXPECT_THROW(InitialEntry("1e400", "0"), FloatError);
}

} // namespace
} // namespace tavrin
