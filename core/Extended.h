#pragma once

#include "core/SoftExtended.h"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cmath>
#include <limits>
#define TAVRIN_HAS_X87 1
#endif

namespace tavrin {

// The type the number rules compute in. On x86 it is the x87 unit's own long double, the reference
// the rules are written against; every other CPU (arm64's long double is a quad, 32-bit ARM's a
// double) gets the portable type, which x86 builds can also choose (TAVRIN_PORTABLE_EXTENDED) so that
// both pass the same tests.
#if defined(TAVRIN_HAS_X87) && !defined(TAVRIN_PORTABLE_EXTENDED)
using Extended = long double;
#else
using Extended = SoftExtended;
#endif

// The bits of an extended value in the x87 layout, whatever holds it.
struct ExtendedBits {
    std::uint16_t signExponent = 0;
    std::uint64_t significand = 0;
    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

inline SoftExtended SoftFromBits(ExtendedBits bits) {
    return SoftExtended::FromBits(bits.signExponent, bits.significand);
}
inline ExtendedBits BitsOf(const SoftExtended& x) {
    return {x.SignExponent(), x.Significand()};
}

#if defined(TAVRIN_HAS_X87)
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 80-bit format");

// The helpers the rules call, for the hardware type; SoftExtended has its own of the same names.
inline bool IsNan(long double x) {
    return std::isnan(x);
}
inline bool IsInf(long double x) {
    return std::isinf(x);
}
inline long double Abs(long double x) {
    return std::fabs(x);
}
// Ties to even under the rounding ExtendedPrecision holds.
inline long double RoundToInteger(long double x) {
    return std::rint(x);
}
inline int BinaryExponent(long double x) {
    int e = 0;
    std::frexp(x, &e);
    return e;
}
// The x87 memory layout: the significand's eight bytes, then sign and exponent, little-endian.
inline long double HardwareFromBits(ExtendedBits bits) {
    long double x = 0;
    std::memcpy(&x, &bits.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &bits.signExponent, 2);
    return x;
}
inline ExtendedBits BitsOf(long double x) {
    ExtendedBits bits;
    std::memcpy(&bits.significand, &x, 8);
    std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return bits;
}
#endif

inline Extended ExtendedFromBits(ExtendedBits bits) {
#if defined(TAVRIN_HAS_X87) && !defined(TAVRIN_PORTABLE_EXTENDED)
    return HardwareFromBits(bits);
#else
    return SoftFromBits(bits);
#endif
}

// The extended values nearest to the powers of ten the number rules scale by, as bits: the same
// table serves the hardware and the portable type (made once in exact rational arithmetic; the
// tests hold it against the compiler's 1eNL on x86).
namespace pow10 {
using Pow10Bits = ExtendedBits;
inline constexpr Pow10Bits kUnits[32] = {
    {0x3fff, 0x8000000000000000ULL}, // 1e0
    {0x4002, 0xa000000000000000ULL}, // 1e1
    {0x4005, 0xc800000000000000ULL}, // 1e2
    {0x4008, 0xfa00000000000000ULL}, // 1e3
    {0x400c, 0x9c40000000000000ULL}, // 1e4
    {0x400f, 0xc350000000000000ULL}, // 1e5
    {0x4012, 0xf424000000000000ULL}, // 1e6
    {0x4016, 0x9896800000000000ULL}, // 1e7
    {0x4019, 0xbebc200000000000ULL}, // 1e8
    {0x401c, 0xee6b280000000000ULL}, // 1e9
    {0x4020, 0x9502f90000000000ULL}, // 1e10
    {0x4023, 0xba43b74000000000ULL}, // 1e11
    {0x4026, 0xe8d4a51000000000ULL}, // 1e12
    {0x402a, 0x9184e72a00000000ULL}, // 1e13
    {0x402d, 0xb5e620f480000000ULL}, // 1e14
    {0x4030, 0xe35fa931a0000000ULL}, // 1e15
    {0x4034, 0x8e1bc9bf04000000ULL}, // 1e16
    {0x4037, 0xb1a2bc2ec5000000ULL}, // 1e17
    {0x403a, 0xde0b6b3a76400000ULL}, // 1e18
    {0x403e, 0x8ac7230489e80000ULL}, // 1e19
    {0x4041, 0xad78ebc5ac620000ULL}, // 1e20
    {0x4044, 0xd8d726b7177a8000ULL}, // 1e21
    {0x4048, 0x878678326eac9000ULL}, // 1e22
    {0x404b, 0xa968163f0a57b400ULL}, // 1e23
    {0x404e, 0xd3c21bcecceda100ULL}, // 1e24
    {0x4052, 0x84595161401484a0ULL}, // 1e25
    {0x4055, 0xa56fa5b99019a5c8ULL}, // 1e26
    {0x4058, 0xcecb8f27f4200f3aULL}, // 1e27
    {0x405c, 0x813f3978f8940984ULL}, // 1e28
    {0x405f, 0xa18f07d736b90be5ULL}, // 1e29
    {0x4062, 0xc9f2c9cd04674edfULL}, // 1e30
    {0x4065, 0xfc6f7c4045812296ULL}, // 1e31
};
inline constexpr Pow10Bits kThirty2s[16] = {
    {0x3fff, 0x8000000000000000ULL}, // 1e0
    {0x4069, 0x9dc5ada82b70b59eULL}, // 1e32
    {0x40d3, 0xc2781f49ffcfa6d5ULL}, // 1e64
    {0x413d, 0xefb3ab16c59b14a3ULL}, // 1e96
    {0x41a8, 0x93ba47c980e98ce0ULL}, // 1e128
    {0x4212, 0xb616a12b7fe617aaULL}, // 1e160
    {0x427c, 0xe070f78d3927556bULL}, // 1e192
    {0x42e7, 0x8a5296ffe33cc930ULL}, // 1e224
    {0x4351, 0xaa7eebfb9df9de8eULL}, // 1e256
    {0x43bb, 0xd226fc195c6a2f8cULL}, // 1e288
    {0x4426, 0x81842f29f2cce376ULL}, // 1e320
    {0x4490, 0x9fa42700db900ad2ULL}, // 1e352
    {0x44fa, 0xc4c5e310aef8aa17ULL}, // 1e384
    {0x4564, 0xf28a9c07e9b09c59ULL}, // 1e416
    {0x45cf, 0x957a4ae1ebf7f3d4ULL}, // 1e448
    {0x4639, 0xb83ed8dc0795a262ULL}, // 1e480
};
// 10^(512 x 10) and above lie beyond the extended range.
inline constexpr Pow10Bits kFiveTwelves[10] = {
    {0x3fff, 0x8000000000000000ULL}, // 1e0
    {0x46a3, 0xe319a0aea60e91c7ULL}, // 1e512
    {0x4d48, 0xc976758681750c17ULL}, // 1e1024
    {0x53ed, 0xb2b8353b3993a7e4ULL}, // 1e1536
    {0x5a92, 0x9e8b3b5dc53d5de5ULL}, // 1e2048
    {0x6137, 0x8ca554c020a1f0a6ULL}, // 1e2560
    {0x67db, 0xf9895d25d88b5a8bULL}, // 1e3072
    {0x6e80, 0xdd5dc8a2bf27f3f8ULL}, // 1e3584
    {0x7525, 0xc46052028a20979bULL}, // 1e4096
    {0x7bca, 0xae3511626ed559f0ULL}, // 1e4608
};
// The bound below which a converted value is written with 9 digits.
inline constexpr Pow10Bits kOneEMinus8 = {0x3fe4, 0xabcc77118461cefdULL};
} // namespace pow10

} // namespace tavrin
