/*
 * Splits each value into sign, exponent and integer significand, works on those with whole
 * numbers, and packs the result again. An operation first settles NaNs, refused encodings,
 * infinities and zeros, because Unpack gives them no mark of their own. The rest is computed in
 * U128, exactly or with lost bits folded into a sticky bit, and RoundPack then rounds once and
 * encodes. Rounding any earlier would round twice and could change the last bit.
 */
#include "core/SoftExtended.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tavrin {

namespace {

using u64 = std::uint64_t;

constexpr u64 kIntegerBit = 1ULL << 63;
constexpr u64 kQuietBit = 1ULL << 62;
constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7fff;
// A value is significand x 2^exponent; the denormals' significand counts in units of 2^-16445.
constexpr int kDenormalExponent = 1 - kBias - 63;

// An unsigned 128-bit number as two words.
struct U128 {
    u64 hi = 0;
    u64 lo = 0;
};

constexpr bool IsZero(const U128& x) {
    return (x.hi | x.lo) == 0;
}
constexpr bool Less(const U128& a, const U128& b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}
constexpr U128 Add(const U128& a, const U128& b) {
    const u64 lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1U : 0U), lo};
}
constexpr U128 Sub(const U128& a, const U128& b) {
    return {a.hi - b.hi - (a.lo < b.lo ? 1U : 0U), a.lo - b.lo};
}
constexpr U128 ShiftLeft(const U128& x, int s) {
    // Zero needs its own exit here and in ShiftRight: the last case would shift a word by 64 - 0 =
    // 64 places, which C++ leaves undefined.
    if (s == 0)
        return x;
    if (s >= 128)
        return {};
    if (s >= 64)
        return {x.lo << (s - 64), 0};
    return {(x.hi << s) | (x.lo >> (64 - s)), x.lo << s};
}
constexpr U128 ShiftRight(const U128& x, int s) {
    if (s == 0)
        return x;
    if (s >= 128)
        return {};
    if (s >= 64)
        return {0, x.hi >> (s - 64)};
    return {x.hi >> s, (x.lo >> s) | (x.hi << (64 - s))};
}
// The bits below 2^s of x.
constexpr U128 LowBits(const U128& x, int s) {
    if (s >= 128)
        return x;
    if (s >= 64)
        return {x.hi & ((1ULL << (s - 64)) - 1U), x.lo};
    return {0, s == 0 ? 0 : x.lo & ((1ULL << s) - 1U)};
}
// Right shift that keeps any bit shifted out as a 1 in the lowest place (a sticky bit).
constexpr U128 ShiftRightJam(const U128& x, int s) {
    if (s == 0)
        return x;
    U128 r = ShiftRight(x, s);
    // From 128 places on, r is empty and LowBits returns all of x, so even a value shifted far
    // away leaves a 1.
    if (!IsZero(LowBits(x, s)))
        r.lo |= 1U;
    return r;
}
constexpr int BitLength(const U128& x) {
    return x.hi != 0 ? 128 - std::countl_zero(x.hi) : 64 - std::countl_zero(x.lo);
}
constexpr U128 Multiply(u64 a, u64 b) {
    const u64 a0 = a & 0xffffffffU;
    const u64 a1 = a >> 32;
    const u64 b0 = b & 0xffffffffU;
    const u64 b1 = b >> 32;
    const u64 p00 = a0 * b0;
    const u64 p01 = a0 * b1;
    const u64 p10 = a1 * b0;
    const u64 p11 = a1 * b1;
    // Sums the three parts that land on bits 32 to 63. Each is below 2^32, so the sum fits a word
    // and its upper half is the carry into the high word.
    const u64 middle = (p00 >> 32) + (p01 & 0xffffffffU) + (p10 & 0xffffffffU);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffU)};
}

struct Unpacked {
    bool negative = false;
    int exponent = 0; // value = significand x 2^exponent
    u64 significand = 0;
};

constexpr bool Negative(const SoftExtended& x) {
    return (x.SignExponent() & 0x8000U) != 0;
}
constexpr int BiasedExponent(const SoftExtended& x) {
    return x.SignExponent() & 0x7fff;
}

constexpr SoftExtended Make(bool negative, int biased, u64 significand) {
    return SoftExtended::FromBits(
        static_cast<std::uint16_t>((negative ? 0x8000U : 0U) | static_cast<unsigned>(biased)), significand);
}
constexpr SoftExtended Zero(bool negative) {
    return Make(negative, 0, 0);
}
constexpr SoftExtended Infinity(bool negative) {
    return Make(negative, kMaxBiased, kIntegerBit);
}
// The x87 unit's "real indefinite", what an invalid operation gives.
constexpr SoftExtended DefaultNan() {
    return Make(true, kMaxBiased, kIntegerBit | kQuietBit);
}

// An unnormal (exponent set, integer bit clear) or a pseudo-infinity or pseudo-NaN: the x87 unit
// refuses them as operands.
constexpr bool Unsupported(const SoftExtended& x) {
    return BiasedExponent(x) != 0 && (x.Significand() & kIntegerBit) == 0;
}
constexpr bool NanOrUnsupported(const SoftExtended& x) {
    return Unsupported(x) || (BiasedExponent(x) == kMaxBiased && (x.Significand() & ~kIntegerBit) != 0);
}
constexpr bool Infinite(const SoftExtended& x) {
    return BiasedExponent(x) == kMaxBiased && x.Significand() == kIntegerBit;
}

constexpr Unpacked Unpack(const SoftExtended& x) {
    const int biased = BiasedExponent(x);
    // Biased exponents 0 and 1 share the exponent -16445, since 1 - 16383 - 63 is the same number.
    // Denormals thus line up with the smallest normal numbers, and a pseudo-denormal (biased 0,
    // integer bit set) gets its right value.
    return {Negative(x), biased == 0 ? kDenormalExponent : biased - kBias - 63, x.Significand()};
}

// A NaN operand comes out quiet; of two NaNs the quiet one, else the one with the larger
// significand, as the x87 unit chooses. An operand the unit refuses gives its default NaN.
SoftExtended PropagateNan(const SoftExtended& a, const SoftExtended& b) {
    if (Unsupported(a) || Unsupported(b))
        return DefaultNan();
    const bool aNan = NanOrUnsupported(a);
    const bool bNan = NanOrUnsupported(b);
    const SoftExtended* pick = &a;
    const bool aQuiet = (a.Significand() & kQuietBit) != 0;
    const bool bQuiet = (b.Significand() & kQuietBit) != 0;
    if (aNan && bNan && aQuiet != bQuiet) {
        pick = aQuiet ? &a : &b; // a quiet NaN wins over a signalling one
    } else if (aNan && bNan) {
        const u64 sa = a.Significand() | kQuietBit;
        const u64 sb = b.Significand() | kQuietBit;
        if (sb > sa || (sb == sa && !Negative(b)))
            pick = &b;
    } else if (bNan) {
        pick = &b;
    }
    return SoftExtended::FromBits(pick->SignExponent(), pick->Significand() | kQuietBit);
}

// Rounds x >> s to nearest, ties to even, with `sticky` standing for nonzero bits below x. Sets
// `carry` when the rounding carries out of 64 bits.
u64 ShiftRightRound(const U128& x, int s, bool sticky, bool& carry) {
    carry = false;
    // Here the half-way point is at least 2^128, above any x, so the result rounds to 0.
    if (s > 128)
        return 0;
    const U128 kept = ShiftRight(x, s);
    const U128 rest = LowBits(x, s);
    // s must be at least 1, as a shift by -1 is undefined; the callers come here only with a
    // positive shift.
    const U128 half = ShiftLeft(U128{0, 1}, s - 1);
    bool up = false;
    // With s = 1, x = 5 keeps 2 and is exactly half-way, so the even 2 stays; x = 7 keeps 3 and
    // goes up to 4. With `sticky` the value lies above the half and goes up whatever the parity.
    if (Less(half, rest))
        up = true;
    else if (!Less(rest, half)) // exactly half
        up = sticky || (kept.lo & 1U) != 0;
    u64 q = kept.lo;
    if (up) {
        ++q;
        carry = q == 0;
    }
    return q;
}

// The extended value nearest to (x + a fraction when `sticky`) x 2^exponent. Callers that pass
// `sticky` give x at least 66 bits, so the rounding always shifts right.
SoftExtended RoundPack(bool negative, int exponent, const U128& x, bool sticky) {
    if (IsZero(x))
        return Zero(negative);
    // The larger of two needs wins: bring x to 64 bits, and keep the exponent from falling below
    // the denormal one. For x = 1 and exponent 0 this is max(-63, -16445) = -63, so q becomes
    // 2^63, the exponent -63 and the biased exponent 16383, which is 1.0.
    const int shift = std::max(BitLength(x) - 64, kDenormalExponent - exponent);
    u64 q = 0;
    if (shift <= 0) {
        q = ShiftLeft(x, -shift).lo;
    } else {
        bool carry = false;
        q = ShiftRightRound(x, shift, sticky, carry);
        // All 64 bits were ones and wrapped to 0; the value 2^64 is written as 2^63 with the
        // exponent one higher.
        if (carry) {
            q = kIntegerBit;
            ++exponent;
        }
    }
    exponent += shift;
    // A denormal that rounds up to 2^63 does not return here: its exponent is -16445, so it gets
    // biased exponent 1, the smallest normal number.
    if ((q & kIntegerBit) == 0) // gradual underflow: a denormal, or zero
        return Make(negative, 0, q);
    const int biased = exponent + 63 + kBias;
    if (biased >= kMaxBiased)
        return Infinity(negative);
    return Make(negative, biased, q);
}

SoftExtended Sum(const SoftExtended& a, const SoftExtended& b) {
    const Unpacked ua = Unpack(a);
    const Unpacked ub = Unpack(b);
    if (ua.significand == 0 && ub.significand == 0)
        return Zero(ua.negative && ub.negative);
    // Going through RoundPack instead of returning the operand re-encodes a pseudo-denormal with
    // biased exponent 1.
    if (ub.significand == 0)
        return RoundPack(ua.negative, ua.exponent, {0, ua.significand}, false);
    if (ua.significand == 0)
        return RoundPack(ub.negative, ub.exponent, {0, ub.significand}, false);
    // 62 bits of room below each significand keep the guard and sticky bits of the aligned one.
    const Unpacked& big = ua.exponent >= ub.exponent ? ua : ub;
    const Unpacked& small = ua.exponent >= ub.exponent ? ub : ua;
    const U128 x = ShiftLeft(U128{0, big.significand}, 62);
    const int distance = big.exponent - small.exponent;
    // The cap of 200 loses nothing, as from 128 places on only the sticky bit is left. For 1 +
    // 2^-64 the distance is 64, x is 2^125 and y is 2^61; RoundPack drops 62 bits, finds exactly
    // half, and the even significand stays at 1.0.
    const U128 y = ShiftRightJam(ShiftLeft(U128{0, small.significand}, 62), std::min(distance, 200));
    const int exponent = big.exponent - 62;
    if (big.negative == small.negative)
        return RoundPack(big.negative, exponent, Add(x, y), false);
    // Possible only with equal exponents: otherwise big has its integer bit set and small was
    // shifted down at least one place.
    if (Less(x, y))
        return RoundPack(small.negative, exponent, Sub(y, x), false);
    const U128 difference = Sub(x, y);
    return IsZero(difference) ? Zero(false) : RoundPack(big.negative, exponent, difference, false);
}

// Shifts a nonzero significand up to its integer bit.
void Normalize(Unpacked& u) {
    // A zero would give a shift by 64, which is undefined, so callers rule it out first.
    const int lead = std::countl_zero(u.significand);
    u.significand <<= lead;
    u.exponent -= lead;
}

} // namespace

SoftExtended::SoftExtended(double value) {
    const u64 bits = std::bit_cast<u64>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ffU);
    // The 52 fraction bits later move up by 11 to sit just under the integer bit. For 1.5 the
    // fraction 2^51 becomes 2^62, and the biased exponent 1023 becomes 16383.
    const u64 fraction = bits & ((1ULL << 52) - 1U);
    if (biased == 0x7ff) {
        // A NaN keeps its payload and comes out quiet.
        *this = fraction == 0 ? Infinity(negative)
                              : Make(negative, kMaxBiased, kIntegerBit | kQuietBit | (fraction << 11));
        return;
    }
    if (biased == 0) {
        *this = RoundPack(negative, -1074, {0, fraction}, false);
        return;
    }
    *this = Make(negative, biased - 1023 + kBias, kIntegerBit | (fraction << 11));
}

SoftExtended SoftExtended::FromInteger(bool negative, unsigned long long magnitude) {
    return magnitude == 0 ? Zero(false) : RoundPack(negative, 0, {0, magnitude}, false);
}

SoftExtended::operator double() const {
    const bool negative = Negative(*this);
    const u64 sign = negative ? 1ULL << 63 : 0;
    if (NanOrUnsupported(*this)) {
        const SoftExtended n = Unsupported(*this) ? DefaultNan() : *this;
        const u64 nanSign = Negative(n) ? 1ULL << 63 : 0;
        // The shift by 11 puts the integer bit at bit 52, where the mask drops it. The low 11
        // payload bits are lost, so the quiet bit is set to keep the fraction from being 0, which
        // would read as an infinity.
        return std::bit_cast<double>(nanSign | (0x7ffULL << 52) | (1ULL << 51) |
                                     ((n.Significand() >> 11) & ((1ULL << 52) - 1U)));
    }
    if (Infinite(*this))
        return std::bit_cast<double>(sign | (0x7ffULL << 52));
    const Unpacked u = Unpack(*this);
    if (u.significand == 0)
        return std::bit_cast<double>(sign);
    const U128 x{0, u.significand};
    int exponent = u.exponent;
    // Aims at 53 bits, or fewer where the last place would fall below 2^-1074, the step of
    // subnormal doubles. Rounding straight to that width avoids rounding twice.
    const int shift = std::max(BitLength(x) - 53, -1074 - exponent);
    u64 q = 0;
    if (shift <= 0) {
        q = u.significand << -shift;
    } else {
        bool carry = false;
        q = ShiftRightRound(x, shift, false, carry);
    }
    exponent += shift;
    // For 2^64 - 1 the shift is 11 and q rounds up to 2^53. Halving it and raising the exponent to
    // 12 gives the biased exponent 12 + 52 + 1023 = 1087, the double 2^64.
    if (q == 1ULL << 53) {
        q >>= 1;
        ++exponent;
    }
    if ((q & (1ULL << 52)) == 0) // subnormal double or zero
        return std::bit_cast<double>(sign | q);
    const int biased = exponent + 52 + 1023;
    if (biased >= 0x7ff)
        return std::bit_cast<double>(sign | (0x7ffULL << 52));
    return std::bit_cast<double>(sign | (static_cast<u64>(biased) << 52) | (q & ((1ULL << 52) - 1U)));
}

SoftExtended::operator std::uint64_t() const {
    if (NanOrUnsupported(*this) || Infinite(*this) || Negative(*this))
        return 0;
    const Unpacked u = Unpack(*this);
    if (u.exponent >= 0)
        return u.exponent == 0 ? u.significand : 0;
    // Shifting by 64 or more is undefined, so the smallest values are answered directly. For 5 the
    // significand is 5 x 2^61 and the exponent -61, which gives 5 back.
    return u.exponent <= -64 ? 0 : u.significand >> -u.exponent;
}

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
    if (NanOrUnsupported(a) || NanOrUnsupported(b))
        return PropagateNan(a, b);
    if (Infinite(a))
        return Infinite(b) && Negative(a) != Negative(b) ? DefaultNan() : a;
    if (Infinite(b))
        return b;
    return Sum(a, b);
}

SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
    // NaNs are handled before b is negated, so a NaN taken from b keeps its own sign.
    if (NanOrUnsupported(a) || NanOrUnsupported(b))
        return PropagateNan(a, b);
    return a + -b;
}

SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
    if (NanOrUnsupported(a) || NanOrUnsupported(b))
        return PropagateNan(a, b);
    const bool negative = Negative(a) != Negative(b);
    const Unpacked ua = Unpack(a);
    const Unpacked ub = Unpack(b);
    if (Infinite(a) || Infinite(b))
        return (Infinite(a) ? ub : ua).significand == 0 ? DefaultNan() : Infinity(negative);
    if (ua.significand == 0 || ub.significand == 0)
        return Zero(negative);
    // The 128-bit product is exact, so nothing is sticky. For 1.5 x 1.5 it is 9 x 2^124 with
    // exponent -126, which is 2.25.
    return RoundPack(negative, ua.exponent + ub.exponent, Multiply(ua.significand, ub.significand), false);
}

SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
    if (NanOrUnsupported(a) || NanOrUnsupported(b))
        return PropagateNan(a, b);
    const bool negative = Negative(a) != Negative(b);
    Unpacked ua = Unpack(a);
    Unpacked ub = Unpack(b);
    if (Infinite(a))
        return Infinite(b) ? DefaultNan() : Infinity(negative);
    if (Infinite(b))
        return Zero(negative);
    // The zero tests must come before Normalize, which cannot take a zero significand.
    if (ub.significand == 0)
        return ua.significand == 0 ? DefaultNan() : Infinity(negative);
    if (ua.significand == 0)
        return Zero(negative);
    Normalize(ua);
    Normalize(ub);
    // 66 quotient bits by long division of two normalized significands, the remainder as sticky.
    U128 remainder{0, ua.significand};
    const U128 divisor{0, ub.significand};
    U128 quotient;
    // The ratio lies between 1/2 and 2, so the quotient has 66 bits, or 65 when the dividend's
    // significand is the smaller. Either way at least one bit lies below the 64 kept, and the
    // rounding needs it to find the half-way point.
    for (int i = 0; i < 66; ++i) {
        quotient = ShiftLeft(quotient, 1);
        if (!Less(remainder, divisor)) {
            remainder = Sub(remainder, divisor);
            quotient.lo |= 1U;
        }
        remainder = ShiftLeft(remainder, 1);
    }
    return RoundPack(negative, ua.exponent - ub.exponent - 65, quotient, !IsZero(remainder));
}

int SoftExtended::Compare(const SoftExtended& a, const SoftExtended& b) {
    if (NanOrUnsupported(a) || NanOrUnsupported(b))
        return 2;
    Unpacked ua = Unpack(a);
    Unpacked ub = Unpack(b);
    const bool aZero = ua.significand == 0;
    const bool bZero = ub.significand == 0;
    if (aZero && bZero)
        return 0;
    // Magnitudes, from normalized significands so that a pseudo-denormal counts as its value.
    int magnitude = 0;
    if (aZero)
        magnitude = -1;
    else if (bZero)
        magnitude = 1;
    else if (Infinite(a) || Infinite(b))
        magnitude = Infinite(a) == Infinite(b) ? 0 : (Infinite(a) ? 1 : -1);
    else {
        Normalize(ua);
        Normalize(ub);
        if (ua.exponent != ub.exponent)
            magnitude = ua.exponent < ub.exponent ? -1 : 1;
        else if (ua.significand != ub.significand)
            magnitude = ua.significand < ub.significand ? -1 : 1;
    }
    // A zero counts as unsigned, so -0 compares like +0: against -1 the signs differ and the zero
    // is the greater.
    const bool aNegative = !aZero && ua.negative;
    const bool bNegative = !bZero && ub.negative;
    if (aNegative != bNegative)
        return aNegative ? -1 : 1;
    return aNegative ? -magnitude : magnitude;
}

bool IsNan(const SoftExtended& x) {
    return NanOrUnsupported(x);
}

bool IsInf(const SoftExtended& x) {
    return Infinite(x);
}

SoftExtended RoundToInteger(const SoftExtended& x) {
    if (NanOrUnsupported(x))
        return PropagateNan(x, x);
    if (Infinite(x))
        return x;
    const Unpacked u = Unpack(x);
    // With an exponent of 0 or more there are no fraction bits, so the value is already whole.
    if (u.significand == 0 || u.exponent >= 0)
        return RoundPack(u.negative, u.exponent, {0, u.significand}, false);
    bool carry = false;
    const u64 q = ShiftRightRound(U128{0, u.significand}, -u.exponent, false, carry);
    if (carry)
        return RoundPack(u.negative, 64, {0, 1}, false);
    // For 2.5 the significand 5 x 2^61 is shifted by 62, a tie that stays at the even 2. A result
    // of 0 keeps its sign, so -0.25 becomes -0.
    return q == 0 ? Zero(u.negative) : RoundPack(u.negative, 0, {0, q}, false);
}

int BinaryExponent(const SoftExtended& x) {
    if (NanOrUnsupported(x) || Infinite(x))
        return 0;
    Unpacked u = Unpack(x);
    if (u.significand == 0)
        return 0;
    Normalize(u);
    // The normalized significand over 2^64 is a fraction from 0.5 up to but not including 1, hence
    // the 64. For 8 the exponent is -60 and the result 4, as 8 = 0.5 x 2^4.
    return u.exponent + 64;
}

} // namespace tavrin
