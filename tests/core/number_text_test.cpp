#include "core/tavrin_core.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace tavrin {
namespace {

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
    const long double extended = ReadNumber(c.value);
    EXPECT_EQ(NumberText(extended, 13), c.p13);
    EXPECT_EQ(NumberText(extended, 9), c.p9);
    EXPECT_EQ(NumberText(extended, 15), c.p15);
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
    long double value;
    int precision;
    const char* text;
};

class NumberTextForms : public testing::TestWithParam<Written> {};

TEST_P(NumberTextForms, Writes) {
    EXPECT_EQ(NumberText(GetParam().value, GetParam().precision), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextForms,
    testing::Values(Written{1e100L, 13, "1E100"}, Written{0.5L, 13, "0.5"}, Written{2.0L, 13, "2"},
                    Written{-0.0L, 13, "0"}, Written{-1e-9L, 13, "-1E-9"},
                    Written{9999999999999.0L, 13, "9999999999999"}, Written{1e13L, 13, "1E13"},
                    Written{9999999999999.5L, 13, "1E13"}, Written{0.00009999L, 13, "9.999E-5"},
                    Written{0.000099999L, 4, "0.0001"}, // rounding lifts it into the fixed range
                    Written{1.5e4000L, 13, "1.5E4000"}, Written{-2.5e-4000L, 13, "-2.5E-4000"},
                    // precision below 2 counts as 2, above 18 as 18
                    Written{1.0L / 3, 0, "0.33"}, Written{1.0L / 3, 1, "0.33"},
                    Written{1.0L / 3, 30, "0.333333333333333333"},
                    // halves go away from zero on the 18 digits of the extended value
                    Written{0.125L, 2, "0.13"}, Written{-0.125L, 2, "-0.13"}, Written{1.45L, 2, "1.5"},
                    // ... while the double nearest 1.45 lies below the half
                    Written{static_cast<long double>(1.45), 2, "1.4"}));

TEST(NumberText, UsesTheDecimalSeparator) {
    EXPECT_EQ(NumberText(1.5L, 13, ','), "1,5");
    EXPECT_EQ(NumberText(-0.0625L, 13, ','), "-0,0625");
    EXPECT_EQ(NumberText(1.25e-9L, 13, ','), "1,25E-9");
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
    long double value;
};

class ReadNumberAccepts : public testing::TestWithParam<Reading> {};

TEST_P(ReadNumberAccepts, ReadsExactly) {
    const long double value = ReadNumber(GetParam().text);
    EXPECT_EQ(value, GetParam().value) << GetParam().text;
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().value)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadNumberAccepts,
                         testing::Values(Reading{".", 0.0L}, Reading{"-.", -0.0L}, Reading{"-0", -0.0L},
                                         Reading{"5.", 5.0L}, Reading{".5", 0.5L}, Reading{"+.5e+1", 5.0L},
                                         Reading{" 12 ", 12.0L}, Reading{"   -7   ", -7.0L},
                                         Reading{"1e", 1.0L}, Reading{"1e-", 1.0L}, Reading{"1E3", 1000.0L},
                                         Reading{"0.05", 0.05L}, Reading{"1e0500", 1e500L},
                                         // up to 19 digits with |k| <= 27 read as the nearest extended value
                                         Reading{"0.1", 0.1L},
                                         Reading{"1234567890123456789", 1234567890123456789.0L},
                                         Reading{"123456789012345678e-27", 123456789012345678e-27L},
                                         Reading{"9.99999E99", 9.99999E99L},
                                         Reading{"0.000621371192237334", 0.000621371192237334L},
                                         Reading{"1e-4999", 0.0L}, Reading{"-1e-4999", -0.0L}));

class ReadNumberRejects : public testing::TestWithParam<const char*> {};

TEST_P(ReadNumberRejects, RaisesTheNumberTextError) {
    const std::string text = GetParam();
    try {
        ReadNumber(text);
        FAIL() << "accepted '" << text << "'";
    } catch (const NumberTextError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadNumberRejects,
                         testing::Values("1e5000", "1e4999", "1e4933", "", "-", "+", " ", "e5", "--1", "+-1",
                                         "1 2", "1e 5", "1..2", "1,000", "0x10", "\xef\xbc\x91", "\xa2\xb0",
                                         "1\t", "\t1", "1e+-5", "1.5.", "nan", "inf", "1E5000", "1e-5000",
                                         "12 a"));

TEST(ReadNumber, ReachesTheTopOfTheExtendedRange) {
    const long double top = ReadNumber("-1.18e4932");
    EXPECT_NEAR(static_cast<double>(top / -1.18e4932L), 1.0, 1e-17);
}

TEST(ReadNumber, TakesTheGivenDecimalSeparator) {
    EXPECT_EQ(ReadNumber("1,5", ','), 1.5L);
    EXPECT_EQ(ReadNumber(",", ','), 0.0L);
    EXPECT_THROW(ReadNumber("1.5", ','), NumberTextError);
}

TEST(HoldAsDouble, OverflowsBeyondTheDoubleRangeOnly) {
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
    EXPECT_THROW(HoldAsDouble(-1e309L), FloatError);
    // Just above DBL_MAX still rounds to it; half an ulp above does not.
    EXPECT_EQ(HoldAsDouble(static_cast<long double>(DBL_MAX) * (1 + 0x1p-55L)), DBL_MAX);
    EXPECT_THROW(HoldAsDouble(static_cast<long double>(DBL_MAX) * (1 + 0x1p-53L)), FloatError);
    // Too small for a double: silently subnormal or zero.
    EXPECT_EQ(HoldAsDouble(1e-320L), static_cast<double>(1e-320L));
    EXPECT_EQ(HoldAsDouble(1e-400L), 0.0);
}

TEST(InitialEntry, WritesTheSumInExtendedWithFifteenDigits) {
    EXPECT_EQ(InitialEntry("1", "24"), "25");
    EXPECT_EQ(InitialEntry("1.8", "75.2"), "77");
    EXPECT_EQ(InitialEntry("0.000621371192237334", "0"), "0.000621371192237334");
    // The sum of two doubles beyond the double range is written, not held.
    EXPECT_EQ(InitialEntry("1.7e308", "1.7e308"), "3.4E308");
    EXPECT_THROW(InitialEntry("x", "0"), NumberTextError);
    EXPECT_THROW(InitialEntry("1e400", "0"), FloatError);
}

} // namespace
} // namespace tavrin
