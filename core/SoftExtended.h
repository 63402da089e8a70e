#pragma once

#include <concepts>
#include <cstdint>

namespace tavrin {

// The x87 80-bit extended format (sign, 15-bit exponent, 64-bit significand with its integer bit
// written out) at 64-bit precision, rounding to nearest with ties to even, in integer arithmetic
// only. Every result has the bits the x87 unit gives for the same operands, gradual underflow into
// its denormals and the unit's default NaN included, so the number rules read and write the same
// digits on CPUs without that unit. Two 64-bit words, not __int128: 32-bit ARM has none.
class SoftExtended final {
public:
    constexpr SoftExtended() = default;
    // Exact, as loading a double into the x87 unit is.
    SoftExtended(double value); // NOLINT(google-explicit-constructor): behaves as the built-in type
    template <std::signed_integral T>
    SoftExtended(T value) // NOLINT(google-explicit-constructor)
        : SoftExtended(FromInteger(value < 0, value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                        : static_cast<unsigned long long>(value))) {}
    template <std::unsigned_integral T>
    SoftExtended(T value) // NOLINT(google-explicit-constructor)
        : SoftExtended(FromInteger(false, static_cast<unsigned long long>(value))) {}
    // A long double is a different format on every CPU; going through double would lose bits silently.
    SoftExtended(long double) = delete;

    static constexpr SoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        SoftExtended x;
        x.m_signExponent = signExponent;
        x.m_significand = significand;
        return x;
    }
    constexpr std::uint16_t SignExponent() const { return m_signExponent; }
    constexpr std::uint64_t Significand() const { return m_significand; }

    // Rounded to nearest, ties to even, as the x87 unit stores a double: overflow gives an infinity,
    // underflow a subnormal double or zero.
    explicit operator double() const;
    // The integer part of a value in [0, 2^64); only whole numbers in that range are asked for.
    explicit operator std::uint64_t() const;

    friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
    SoftExtended operator-() const { return FromBits(m_signExponent ^ 0x8000U, m_significand); }
    SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
    SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
    SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
    SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered, so only != holds for it; the two zeros are equal.
    friend bool operator==(const SoftExtended& a, const SoftExtended& b) { return Compare(a, b) == 0; }
    friend bool operator<(const SoftExtended& a, const SoftExtended& b) { return Compare(a, b) == -1; }
    friend bool operator>(const SoftExtended& a, const SoftExtended& b) { return Compare(a, b) == 1; }
    friend bool operator<=(const SoftExtended& a, const SoftExtended& b) {
        const int c = Compare(a, b);
        return c == -1 || c == 0;
    }
    friend bool operator>=(const SoftExtended& a, const SoftExtended& b) {
        const int c = Compare(a, b);
        return c == 1 || c == 0;
    }

    friend bool IsNan(const SoftExtended& x);
    friend bool IsInf(const SoftExtended& x);
    friend SoftExtended Abs(const SoftExtended& x) {
        return FromBits(x.m_signExponent & 0x7fffU, x.m_significand);
    }
    // Nearest whole number, ties to even (the x87 FRNDINT at rounding to nearest); keeps the sign.
    friend SoftExtended RoundToInteger(const SoftExtended& x);
    // The exponent frexp gives: x = f * 2^result with 0.5 <= |f| < 1. Zero, infinities and NaNs give 0.
    friend int BinaryExponent(const SoftExtended& x);

private:
    static SoftExtended FromInteger(bool negative, unsigned long long magnitude);
    // -1, 0 or 1 for less, equal or greater; 2 when either is a NaN.
    static int Compare(const SoftExtended& a, const SoftExtended& b);

    std::uint64_t m_significand = 0;
    std::uint16_t m_signExponent = 0;
};

} // namespace tavrin
