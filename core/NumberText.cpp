/*
 * Converts between number text and extended values. Reading gathers the digits into one integer
 * mantissa and applies the decimal exponent in a single scaling; writing scales the value to an
 * 18-digit integer, rounds its decimal digits and lays them out plainly or with an exponent. Both
 * rest on ScaleByPow10 and hold an ExtendedPrecision while they calculate, since another x87 mode
 * would change the last digits.
 */
#include "core/NumberText.h"

#include "core/Errors.h"
#include "core/ExtendedPrecision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {

namespace {

constexpr ExtendedBits kInfinity{0x7fff, 1ULL << 63};

// Scales in at most three rounded steps (|k| mod 32, then 32 * ((|k| div 32) mod 16), then
// 512 * (|k| div 512)) by the nearest extended powers of ten; powl would round differently.
Extended ScaleByPow10(Extended m, long long k) {
    // Zero leaves early, as zero times the infinite power used for huge exponents would be NaN.
    if (k == 0 || m == 0)
        return m;
    const unsigned long long a =
        k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    auto step = [&](ExtendedBits power) {
        const Extended p = ExtendedFromBits(power);
        m = k > 0 ? m * p : m / p;
    };
    // For k = 1000 the steps are 10^8, 10^480 (15 * 32) and 10^512.
    step(pow10::kUnits[a % 32]);
    if (const unsigned long long mid = (a / 32) % 16; mid != 0)
        step(pow10::kThirty2s[mid]);
    // From |k| = 5120 on, the power counts as infinite: multiplying gives infinity, dividing gives
    // 0.
    if (const unsigned long long big = a / 512; big != 0)
        step(big < 10 ? pow10::kFiveTwelves[big] : kInfinity);
    return m;
}

[[noreturn]] void ThrowNumberTextError(std::string_view text) {
    throw NumberTextError(text);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// |v| * 10^(18 - e) rounded to an integer (ties to even).
Extended EighteenDigits(Extended a, int e) {
    return RoundToInteger(ScaleByPow10(a, 18LL - e));
}

} // namespace

Extended ReadNumber(std::string_view text, char decimal) {
    const ExtendedPrecision extended;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Digits on both sides of the mark go into one integer: "12.5E3" gives m = 125 with one
    // fraction digit, so k = 3 - 1 = 2 and the value is 12500.
    Extended m = 0;
    bool mantissaSeen = false;
    long long fractionDigits = 0;
    while (i < n && IsDigit(text[i])) {
        m = m * Extended(10) + Extended(text[i] - '0');
        mantissaSeen = true;
        ++i;
    }
    if (i < n && text[i] == decimal) {
        // The mark alone counts as a mantissa, so "." reads as 0 while "E5" is refused.
        mantissaSeen = true;
        ++i;
        while (i < n && IsDigit(text[i])) {
            m = m * Extended(10) + Extended(text[i] - '0');
            ++fractionDigits;
            ++i;
        }
    }
    if (!mantissaSeen)
        ThrowNumberTextError(text);

    // An E without digits leaves the exponent 0. The largest one read is 4999; in "1E5000" the
    // last 0 is left over and the text is refused.
    int exponent = 0;
    bool exponentNegative = false;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        // Digits are taken while the exponent is below 500; a further digit is left over.
        while (i < n && IsDigit(text[i]) && exponent < 500) {
            exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        ThrowNumberTextError(text);

    // Must come before the scaling: infinity divided by an infinite power is NaN, which the check
    // below would let through.
    if (IsInf(m))
        ThrowNumberTextError(text);
    const long long k = (exponentNegative ? -exponent : exponent) - fractionDigits;
    const Extended value = ScaleByPow10(m, k);
    if (IsInf(value))
        ThrowNumberTextError(text);
    return negative ? -value : value;
}

std::string NumberText(Extended value, int precision, char decimal) {
    const ExtendedPrecision extended;
    const int p = std::clamp(precision, 2, 18);
    if (value == 0)
        return "0";
    if (IsNan(value))
        return "NAN";
    if (IsInf(value))
        return value < 0 ? "-INF" : "INF";

    const Extended a = Abs(value);
    // a >= 2^(b - 1), so E is floor((b - 1) log10 2) + 1 or one more. The integer product is that
    // floor, or one less, for every exponent the format has.
    const long long b = BinaryExponent(a);
    // e counts the digits before the decimal mark, the value being 0.ddd * 10^e: 1234.5 has b =
    // 11, which gives e = 4.
    int e = static_cast<int>(((b - 1) * 1292913986LL) >> 32) + 1;
    const Extended tenE17 = ExtendedFromBits(pow10::kUnits[17]);
    const Extended tenE18 = ExtendedFromBits(pow10::kUnits[18]);
    Extended n = EighteenDigits(a, e);
    // Corrects an estimate that is one off: 12 has b = 4 and so e = 1, which scales to 12 * 10^17;
    // with e = 2 it is 18 digits long.
    if (n >= tenE18) {
        ++e;
        n = EighteenDigits(a, e);
    } else if (n < tenE17) {
        --e;
        n = EighteenDigits(a, e);
    }
    if (n >= tenE18) { // rounding carried into a 19th digit
        n = tenE17;
        ++e;
    }

    std::string digits(18, '0');
    // Below 10^18 here, so it fits 64 bits; the digits come out last to first.
    auto whole = static_cast<std::uint64_t>(n);
    for (int i = 17; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }

    // Halves go away from zero, judged on the 18 digits.
    if (p < 18 && digits[static_cast<std::size_t>(p)] >= '5') {
        int i = p - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // All kept digits were nines: 9.996 at precision 3 turns 999 into 100 and e from 1 to 2,
        // which prints "10".
        if (i < 0) {
            digits[0] = '1';
            ++e;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    digits.resize(static_cast<std::size_t>(p));
    // The first digit is never 0, so at least one digit stays.
    digits.erase(digits.find_last_not_of('0') + 1);
    const int k = static_cast<int>(digits.size());

    std::string text;
    if (value < 0)
        text += '-';
    // With e = -3, 0.0001234 is still written plainly; with e = -4 the form becomes "1.234E-5".
    // The printed exponent is e - 1 because one digit stands before the mark.
    if (e > p || e < -3) {
        text += digits[0];
        if (k > 1) {
            text += decimal;
            text.append(digits, 1);
        }
        text += 'E';
        if (e - 1 < 0)
            text += '-';
        text += std::to_string(std::abs(e - 1));
    } else if (e >= 1) {
        // Digits that end before the mark are filled up with zeros: "12" with e = 4 gives "1200".
        if (k <= e) {
            text += digits;
            text.append(static_cast<std::size_t>(e - k), '0');
        } else {
            text.append(digits, 0, static_cast<std::size_t>(e));
            text += decimal;
            text.append(digits, static_cast<std::size_t>(e));
        }
    } else {
        text += '0';
        text += decimal;
        text.append(static_cast<std::size_t>(-e), '0');
        text += digits;
    }
    return text;
}

// Magnitudes above 100000000, and nonzero ones below the small bound, get 9 digits; the rest, zero
// and both bounds included, get 13.
std::string ConvertedText(double value, char decimal) {
    const Extended a = Abs(Extended(value));
    const int p =
        (a > Extended(100000000) || (value != 0 && a < ExtendedFromBits(pow10::kOneEMinus8))) ? 9 : 13;
    return NumberText(Extended(value), p, decimal);
}

std::string InitialEntry(std::string_view ratio, std::string_view offset, char decimal) {
    const ExtendedPrecision extended;
    // Both texts are rounded to double first, but their sum stays extended until it is written:
    // "1.8" and "32" give "33.8".
    const double r = HoldAsDouble(ReadNumber(ratio));
    const double o = HoldAsDouble(ReadNumber(offset));
    const Extended sum = Extended(r) + Extended(o);
    return NumberText(sum, 15, decimal);
}

double HoldAsDouble(Extended value) {
    const ExtendedPrecision extended;
    if (IsNan(value))
        throw FloatError("Invalid floating point operation");
    const double held = static_cast<double>(value);
    // A finite extended value beyond double's range turns infinite in the cast and is reported as
    // overflow, as is an infinite input; one too small quietly becomes 0 or a subnormal.
    if (std::isinf(held))
        throw FloatError("Floating point overflow");
    return held;
}

} // namespace tavrin
