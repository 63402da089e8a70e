// The portable extended type against the x87 unit: the same operands must give the same bits.
#include "tests/core/support/ExtendedDifferential.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavrin {
namespace {

using namespace differential;
using u64 = std::uint64_t;
// The x87 format stores the integer bit of the significand as bit 63. It is set in normal numbers,
// infinities and NaNs, and clear in zeros and denormals.
constexpr u64 kTop = 1ULL << 63;

struct Edge {
    const char* what;
    Op op;
    // Operations with one operand take it from a, and the table gives kZero for b. For FromDouble,
    // a.significand holds the 64 bits of the double; for FromInteger it holds the integer, and
    // a.signExponent is 1 for a signed and 0 for an unsigned one.
    ExtendedBits a;
    ExtendedBits b;
};

constexpr ExtendedBits kOne{0x3fff, kTop};
constexpr ExtendedBits kTwo{0x4000, kTop};
// The last bit of 1 is worth 2^-63, so half of it is 2^-64: the exponent 64 below that of 1.
constexpr ExtendedBits kHalfUlpOfOne{0x3fff - 64, kTop};
constexpr ExtendedBits kSmallestNormal{0x0001, kTop};
// Exponent field 0 has the same scale as field 1, so this value is one smallest denormal below
// kSmallestNormal.
constexpr ExtendedBits kLargestDenormal{0x0000, kTop - 1};
constexpr ExtendedBits kSmallestDenormal{0x0000, 1};
constexpr ExtendedBits kLargest{0x7ffe, ~0ULL};
constexpr ExtendedBits kZero{0, 0};
constexpr ExtendedBits kMinusZero{0x8000, 0};
constexpr ExtendedBits kInfinity{0x7fff, kTop};
constexpr ExtendedBits kMinusInfinity{0xffff, kTop};
// With exponent field 0x7fff a fraction of zero means infinity and any other a NaN. Bit 62 makes
// the NaN quiet. The low bits differ between the constants, so a result shows which operand's NaN
// was passed on.
constexpr ExtendedBits kQuietNan{0x7fff, kTop | (1ULL << 62) | 0x1234};
constexpr ExtendedBits kOtherNan{0xffff, kTop | (1ULL << 62) | 0x5678};
constexpr ExtendedBits kSignallingNan{0x7fff, kTop | 1};
// The double's largest exponent is 1023, and 0x3fff + 1023 = 0x43fe. The significand has 53 ones
// followed by 11 zeros, the bits that a double cannot keep.
constexpr ExtendedBits kDblMax{0x43fe, 0xfffffffffffff800ULL};

class ExtendedEdges : public testing::TestWithParam<Edge> {};

// Differs gives an empty text when both sides agree; otherwise the text describes the difference
// and becomes part of the failure output.
TEST_P(ExtendedEdges, GiveTheBitsOfTheX87Unit) {
    const Edge& e = GetParam();
    EXPECT_EQ(Differs(e.op, e.a, e.b), "") << e.what;
}

// A worked tie: all ones plus half an ulp lies midway between an odd significand and the next
// value, so it goes up to even. The carry runs through all 64 bits and gives exponent 0x4000 with
// just the integer bit, which is 2. At the bottom, three smallest denormals halved are 1.5 steps
// and go to 2, the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedEdges,
    testing::Values(
        // Ties: to even, down and up, and the carry out of the significand that a tie can cause.
        Edge{"1 + half an ulp stays 1", Op::Add, kOne, kHalfUlpOfOne},
        Edge{"odd + half an ulp goes up", Op::Add, {0x3fff, kTop | 1}, kHalfUlpOfOne},
        Edge{"all ones + half an ulp carries to 2", Op::Add, {0x3fff, ~0ULL}, kHalfUlpOfOne},
        Edge{"just above a tie", Op::Add, kOne, {0x3fff - 64, kTop | 1}},
        Edge{"cancellation down to one bit", Op::Sub, {0x3fff, kTop | 1}, kOne},
        Edge{"borrow across the integer bit", Op::Sub, kTwo, {0x3fff - 65, kTop | 1}},
        Edge{"x - x is +0", Op::Sub, {0x4005, 0xc800000000000000ULL}, {0x4005, 0xc800000000000000ULL}},
        Edge{"product carries", Op::Mul, {0x3fff, ~0ULL}, {0x3fff, ~0ULL}},
        Edge{"product tie", Op::Mul, {0x3fff, kTop | 1}, {0x3fff, kTop | (1ULL << 62)}},
        Edge{"quotient with a long remainder", Op::Div, kOne, {0x4000, 0xc000000000000000ULL}},
        Edge{"quotient rounds up to the next binade", Op::Div, {0x3fff, ~0ULL}, {0x3fff, kTop | 1}},
        // The bottom of the range: gradual underflow.
        Edge{"smallest normal halved", Op::Div, kSmallestNormal, kTwo},
        Edge{"smallest normal minus the largest denormal", Op::Sub, kSmallestNormal, kLargestDenormal},
        Edge{"largest denormal plus the smallest", Op::Add, kLargestDenormal, kSmallestDenormal},
        Edge{"smallest denormal halved ties to 0", Op::Mul, kSmallestDenormal, {0x3ffe, kTop}},
        Edge{"three smallest denormals halved tie to 2", Op::Mul, {0, 3}, {0x3ffe, kTop}},
        Edge{"denormal times a large number", Op::Mul, {0, 0x123456789ULL}, {0x7000, kTop | 77}},
        Edge{"normal product that lands among the denormals",
             Op::Mul,
             {0x2000, 0xdeadbeef12345678ULL},
             {0x1f00, 0xfedcba9876543210ULL}},
        Edge{"denormal divided by a denormal", Op::Div, {0, 0x1234567ULL}, {0, 0x89ULL}},
        Edge{"underflow to -0", Op::Div, {0x8001, kTop}, {0x7ffe, kTop}},
        // The top: overflow to infinity.
        Edge{"largest doubled", Op::Add, kLargest, kLargest},
        Edge{"largest plus half an ulp", Op::Add, kLargest, {0x7ffe - 64, kTop}},
        Edge{"largest squared", Op::Mul, kLargest, kLargest},
        Edge{"largest over the smallest normal", Op::Div, kLargest, kSmallestNormal},
        Edge{"largest over a denormal", Op::Div, kLargest, kSmallestDenormal},
        // Invalid operations and division by zero.
        Edge{"0 / 0", Op::Div, kZero, kZero}, Edge{"-0 / 0", Op::Div, kMinusZero, kZero},
        Edge{"1 / 0", Op::Div, kOne, kZero}, Edge{"1 / -0", Op::Div, kOne, kMinusZero},
        Edge{"inf - inf", Op::Sub, kInfinity, kInfinity},
        Edge{"inf + -inf", Op::Add, kInfinity, kMinusInfinity}, Edge{"0 * inf", Op::Mul, kZero, kInfinity},
        Edge{"inf / inf", Op::Div, kInfinity, kMinusInfinity}, Edge{"inf / 0", Op::Div, kInfinity, kZero},
        Edge{"1 / inf", Op::Div, kOne, kMinusInfinity}, Edge{"NaN + 1", Op::Add, kQuietNan, kOne},
        Edge{"1 - NaN", Op::Sub, kOne, kOtherNan}, Edge{"NaN * NaN", Op::Mul, kQuietNan, kOtherNan},
        Edge{"a quiet NaN wins over a larger signalling one",
             Op::Div,
             {0xffff, 0xbfffffffff15ffffULL},
             kOtherNan},
        Edge{"signalling NaN", Op::Div, kSignallingNan, kOne},
        Edge{"NaN to double", Op::ToDouble, kOtherNan, kZero},
        // Signed zeros.
        Edge{"-0 + -0", Op::Add, kMinusZero, kMinusZero}, Edge{"-0 + 0", Op::Add, kMinusZero, kZero},
        Edge{"-0 - 0", Op::Sub, kMinusZero, kZero},
        Edge{"-0 * 5", Op::Mul, kMinusZero, {0x4001, 0xa0ULL << 56}},
        Edge{"0 / -1", Op::Div, kZero, {0xbfff, kTop}},
        Edge{"-0 compared with 0", Op::Compare, kMinusZero, kZero},
        Edge{"NaN compared with itself", Op::Compare, kQuietNan, kQuietNan},
        Edge{"denormal compared with 0", Op::Compare, kSmallestDenormal, kMinusZero},
        // Rounding to an integer: ties to even, and the sign of a result of zero.
        Edge{"rint(0.5)", Op::Rint, {0x3ffe, kTop}, kZero},
        Edge{"rint(1.5)", Op::Rint, {0x3fff, 0xc0ULL << 56}, kZero},
        Edge{"rint(2.5)", Op::Rint, {0x4000, 0xa0ULL << 56}, kZero},
        Edge{"rint(-0.25)", Op::Rint, {0xbffd, kTop}, kZero},
        Edge{"rint just below 2^63", Op::Rint, {0x403d, ~0ULL}, kZero},
        Edge{"rint of a denormal", Op::Rint, kSmallestDenormal, kZero},
        Edge{"rint(-0)", Op::Rint, kMinusZero, kZero},
        // Held as a double: ties, the double's overflow and its subnormals.
        Edge{"just above DBL_MAX rounds to it", Op::ToDouble, {0x43fe, 0xfffffffffffffbffULL}, kZero},
        Edge{"half an ulp above DBL_MAX overflows", Op::ToDouble, {0x43fe, 0xfffffffffffffc00ULL}, kZero},
        Edge{"DBL_MAX", Op::ToDouble, kDblMax, kZero},
        Edge{"a tie to even below 1", Op::ToDouble, {0x3ffe, kTop | 0x400}, kZero},
        Edge{"a tie to even up", Op::ToDouble, {0x3ffe, kTop | 0xc00}, kZero},
        Edge{"half the smallest subnormal double ties to 0", Op::ToDouble, {0x3bcc, kTop}, kZero},
        Edge{"just above half the smallest subnormal", Op::ToDouble, {0x3bcc, kTop | 1}, kZero},
        Edge{"a subnormal double rounding into the normals", Op::ToDouble, {0x3c00, ~0ULL}, kZero},
        Edge{"the extended denormals to a double", Op::ToDouble, kLargestDenormal, kZero},
        Edge{"infinity to a double", Op::ToDouble, kMinusInfinity, kZero},
        Edge{"from the smallest subnormal double", Op::FromDouble, {0, 1}, kZero},
        Edge{"from -0.0", Op::FromDouble, {0, 1ULL << 63}, kZero},
        Edge{"from a signalling NaN double", Op::FromDouble, {0, 0x7ff0000000000001ULL}, kZero},
        Edge{"from -infinity", Op::FromDouble, {0, 0xfff0000000000000ULL}, kZero},
        Edge{"from the smallest int64", Op::FromInteger, {1, 1ULL << 63}, kZero},
        Edge{"from the largest uint64", Op::FromInteger, {0, ~0ULL}, kZero}));

// A seeded random walk over operands the rules can meet, biased towards the edges: exponents near
// each other (cancellation, ties), near the bottom and top of the range and of the double's range,
// and significands with long runs of zeros or ones.
class Operands {
public:
    explicit Operands(u64 seed) : m_state(seed) {}

    // The state advances by a fixed odd step, wrapping modulo 2^64, and the shifts and
    // multiplications mix a copy of it. The sequence depends on the seed alone, so a failure found
    // in a sweep comes back in the next run.
    u64 Next() {
        u64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // near is a biased exponent without a sign; two of the ten cases stay close to it. One draw k
    // supplies the sign (bit 0), the case (from bit 1), the spread (from bit 8) and the other
    // exponents (from bit 16).
    ExtendedBits Extended(int near) {
        const u64 k = Next();
        int biased = 0;
        // The range is -70 to 70, a little more than the 64 bits of a significand, so one operand
        // can also lie wholly below the other's last bit.
        const int spread = static_cast<int>((k >> 8) % 141) - 70;
        switch ((k >> 1) % 10) {
        case 0:
        case 1:
            biased = static_cast<int>((k >> 16) % 0x7fff);
            break;
        case 2:
        case 3:
            biased = near + spread;
            break;
        case 4:
            biased = static_cast<int>((k >> 16) % 72);
            break;
        case 5:
            biased = 0x7ffe - static_cast<int>((k >> 16) % 72);
            break;
        case 6:
            biased = 0x3fff + spread / 2;
            break;
        case 7:
            // The two centres are 2^1024, the first power of two beyond the doubles, and 2^-1022,
            // the smallest normal double. The spread takes the value to either side.
            biased = ((k >> 16) & 1U ? 0x3fff + 1024 : 0x3fff - 1022) + spread;
            break;
        case 8:
            // 2^-1074 is the smallest subnormal double. Values up to 35 binades on either side
            // round to zero, to a subnormal or to that smallest step itself.
            biased = 0x3fff - 1074 + spread / 2;
            break;
        default:
            return Special(k >> 16);
        }
        // near + spread can leave the range: 0 - 70 becomes 0. The upper bound is 0x7ffe because
        // 0x7fff is the field of infinities and NaNs, which come from Special.
        biased = biased < 0 ? 0 : (biased > 0x7ffe ? 0x7ffe : biased);
        u64 significand = Significand();
        // The integer bit has to agree with the exponent field: clear for field 0, set for the
        // others. Otherwise the pair would not be the normal encoding of a number.
        significand = biased == 0 ? significand & ~kTop : significand | kTop;
        return {static_cast<std::uint16_t>(static_cast<unsigned>(biased) | (k & 1U ? 0x8000U : 0U)),
                significand};
    }

    u64 Significand() {
        const u64 r = Next();
        const int s = static_cast<int>(r % 64);
        switch ((r >> 6) % 6) {
        case 0:
            return r;
        case 1:
            return r & ~((1ULL << s) - 1U); // low zeros: exact sums, ties
        case 2:
            return r | ((1ULL << s) - 1U); // low ones: carries
        case 3:
            // s / 4 runs from 0 to 15, so the shift is 63 down to 48 and keeps 1 to 16 random low
            // bits. It cannot reach 64, which would be undefined for this type.
            return kTop | (r >> (64 - s / 4 - 1)); // one and a few low bits
        case 4:
            return ~0ULL << s;
        default:
            return Next();
        }
    }

private:
    ExtendedBits Special(u64 k) {
        const std::uint16_t sign = k & 1U ? 0x8000U : 0U;
        switch ((k >> 1) % 6) {
        case 0:
            return {sign, 0};
        case 1:
            return {static_cast<std::uint16_t>(sign | 0x7fffU), kTop};
        case 2: // a NaN, quiet or signalling
            // The shift leaves bit 62 random, which decides between quiet and signalling. The
            // final 1 keeps the fraction from being zero, which would make the value an infinity.
            return {static_cast<std::uint16_t>(sign | 0x7fffU), kTop | (Next() >> 1) | 1U};
        case 3:
            // In this case k >> 1 is odd, so k % 64 is at least 2. The shift therefore always
            // clears bit 63, as exponent field 0 requires.
            return {sign, Next() >> (k % 64)}; // denormal
        case 4:
            return {static_cast<std::uint16_t>(sign | 1U), kTop | (Next() >> 40)};
        default:
            return {static_cast<std::uint16_t>(sign | 0x7ffeU), ~0ULL << ((k >> 4) % 8)};
        }
    }

    u64 m_state;
};

// The full sweep (ten million per operation) runs in an optimised build; a debug or sanitizer build
// takes fewer, and TAVRIN_SWEEP sets the count.
long long SweepCount() {
    // The variable is read at run time and takes precedence over the count that the build type
    // selects below.
    if (const char* text = std::getenv("TAVRIN_SWEEP"))
        return std::atoll(text);
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    return 10'000'000;
#else
    return 200'000;
#endif
}

TEST(ExtendedSweep, EveryOperationGivesTheBitsOfTheX87Unit) {
    const long long count = SweepCount();
    for (const Op op : kOps) {
        // Each operation has its own seed, so its operands do not depend on which operations ran
        // before it.
        Operands operands(u64{0x7a5e1200} + static_cast<u64>(op));
        int failures = 0;
        // Ten differences end the loop for this operation, which keeps the output short when a
        // rule is broken throughout.
        for (long long i = 0; i < count && failures < 10; ++i) {
            ExtendedBits a = operands.Extended(0x3fff);
            // The mask drops a's sign, leaving the exponent that b is drawn around. Sums and
            // differences of such pairs cancel or round at the last bits far more often than
            // independent ones would.
            const ExtendedBits b = operands.Extended(a.signExponent & 0x7fff);
            // The operand here is a double's bit pattern, so a plain random word replaces the
            // extended significand. About a third of the words are shifted right by 0 to 11 bits;
            // a shift of 11 leaves exponent field 0 or 1, which reaches the subnormals.
            if (op == Op::FromDouble)
                a.significand = operands.Next() >> (operands.Next() % 3 == 0 ? operands.Next() % 12 : 0);
            // The random shift of 0 to 63 bits gives integers of many lengths. Bit 63 survives
            // only a shift of 0, so negative signed values are rare here.
            if (op == Op::FromInteger)
                a = {static_cast<std::uint16_t>(operands.Next() & 1U),
                     operands.Next() >> (operands.Next() % 64)};
            if (const std::string difference = Differs(op, a, b); !difference.empty()) {
                ADD_FAILURE() << difference;
                ++failures;
            }
        }
        std::printf("%s: %lld operations\n", Name(op), count);
    }
}

// The powers of ten the number rules scale by, against the compiler's own nearest values.
TEST(PowersOfTen, AreTheNearestExtendedValues) {
    // A product of one entry from each table gives any power from 1e0 to 1e5119: 1e1000 is 1e512 *
    // 1e480 * 1e8. Powers up to 1e27 are exact, since 5^27 fits in 64 bits; the larger ones are
    // rounded, so their last bit matters.
    const long double units[32] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                   1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                   1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
                                   1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
    const long double thirty2s[16] = {1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
                                      1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L};
    const long double fiveTwelves[10] = {1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
                                         1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Hex(pow10::kUnits[i]), Hex(Bits(units[i]))) << "1e" << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Hex(pow10::kThirty2s[i]), Hex(Bits(thirty2s[i]))) << "1e" << 32 * i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Hex(pow10::kFiveTwelves[i]), Hex(Bits(fiveTwelves[i]))) << "1e" << 512 * i;
    // Negative powers of ten have no finite binary form, so this constant is a rounded value and
    // is checked like the others.
    EXPECT_EQ(Hex(pow10::kOneEMinus8), Hex(Bits(1e-8L)));
}

} // namespace
} // namespace tavrin
