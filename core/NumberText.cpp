#include "core/NumberText.h"

#include "core/Errors.h"
#include "core/ExtendedPrecision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {

namespace {

// Correctly rounded extended powers of ten, combined in at most three rounded steps
// (|k| mod 32, then 32 * ((|k| div 32) mod 16), then 512 * (|k| div 512)); powl would
// round differently.
constexpr long double kPow10Units[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
};
constexpr long double kPow10Thirty2s[16] = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L,
};
// 10^(512 * 10) and above lie beyond the extended range.
constexpr long double kPow10FiveTwelves[10] = {
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L, 1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L,
};

long double ScaleByPow10(long double m, long long k) {
    if (k == 0 || m == 0)
        return m;
    const unsigned long long a =
        k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    auto step = [&](long double power) { m = k > 0 ? m * power : m / power; };
    step(kPow10Units[a % 32]);
    if (const unsigned long long mid = (a / 32) % 16; mid != 0)
        step(kPow10Thirty2s[mid]);
    if (const unsigned long long big = a / 512; big != 0)
        step(big < 10 ? kPow10FiveTwelves[big] : std::numeric_limits<long double>::infinity());
    return m;
}

[[noreturn]] void ThrowNumberTextError(std::string_view text) {
    throw NumberTextError(text);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// |v| * 10^(18 - e) rounded to an integer (ties to even).
long double EighteenDigits(long double a, int e) {
    return std::rint(ScaleByPow10(a, 18LL - e));
}

} // namespace

long double ReadNumber(std::string_view text, char decimal) {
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

    long double m = 0.0L;
    bool mantissaSeen = false;
    long long fractionDigits = 0;
    while (i < n && IsDigit(text[i])) {
        m = m * 10.0L + static_cast<long double>(text[i] - '0');
        mantissaSeen = true;
        ++i;
    }
    if (i < n && text[i] == decimal) {
        mantissaSeen = true;
        ++i;
        while (i < n && IsDigit(text[i])) {
            m = m * 10.0L + static_cast<long double>(text[i] - '0');
            ++fractionDigits;
            ++i;
        }
    }
    if (!mantissaSeen)
        ThrowNumberTextError(text);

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

    if (std::isinf(m))
        ThrowNumberTextError(text);
    const long long k = (exponentNegative ? -exponent : exponent) - fractionDigits;
    const long double value = ScaleByPow10(m, k);
    if (std::isinf(value))
        ThrowNumberTextError(text);
    return negative ? -value : value;
}

std::string NumberText(long double value, int precision, char decimal) {
    const ExtendedPrecision extended;
    const int p = std::clamp(precision, 2, 18);
    if (value == 0)
        return "0";
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    const long double a = std::fabs(value);
    int binaryExponent = 0;
    std::frexp(a, &binaryExponent);
    // a >= 2^(binaryExponent - 1): this guess of E is exact or one too small.
    int e = static_cast<int>(
                std::floor(static_cast<long double>(binaryExponent - 1) * 0.301029995663981195214L)) +
            1;
    long double n = EighteenDigits(a, e);
    if (n >= 1e18L) {
        ++e;
        n = EighteenDigits(a, e);
    } else if (n < 1e17L) {
        --e;
        n = EighteenDigits(a, e);
    }
    if (n >= 1e18L) { // rounding carried into a 19th digit
        n = 1e17L;
        ++e;
    }

    std::string digits(18, '0');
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
        if (i < 0) {
            digits[0] = '1';
            ++e;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    digits.resize(static_cast<std::size_t>(p));
    digits.erase(digits.find_last_not_of('0') + 1);
    const int k = static_cast<int>(digits.size());

    std::string text;
    if (value < 0)
        text += '-';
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

std::string ConvertedText(double value, char decimal) {
    const long double a = std::fabs(static_cast<long double>(value));
    const int p = (a > 100000000.0L || (value != 0 && a < 1e-8L)) ? 9 : 13;
    return NumberText(value, p, decimal);
}

std::string InitialEntry(std::string_view ratio, std::string_view offset, char decimal) {
    const ExtendedPrecision extended;
    const double r = HoldAsDouble(ReadNumber(ratio));
    const double o = HoldAsDouble(ReadNumber(offset));
    const long double sum = static_cast<long double>(r) + static_cast<long double>(o);
    return NumberText(sum, 15, decimal);
}

double HoldAsDouble(long double value) {
    const ExtendedPrecision extended;
    if (std::isnan(value))
        throw FloatError("Invalid floating point operation");
    const double held = static_cast<double>(value);
    if (std::isinf(held))
        throw FloatError("Floating point overflow");
    return held;
}

} // namespace tavrin
