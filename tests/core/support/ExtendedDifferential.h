#pragma once

// Runs one operation of the number rules on the x87 unit and on the portable type, for the
// differential test and its fuzz target.
#include "core/Extended.h"
#include "core/ExtendedPrecision.h"

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrin::differential {

enum class Op { Add, Sub, Mul, Div, Rint, Compare, ToDouble, FromDouble, FromInteger };
inline constexpr Op kOps[] = {Op::Add,     Op::Sub,      Op::Mul,        Op::Div,        Op::Rint,
                              Op::Compare, Op::ToDouble, Op::FromDouble, Op::FromInteger};

inline const char* Name(Op op) {
    switch (op) {
    case Op::Add:
        return "add";
    case Op::Sub:
        return "subtract";
    case Op::Mul:
        return "multiply";
    case Op::Div:
        return "divide";
    case Op::Rint:
        return "round to integer";
    case Op::Compare:
        return "compare";
    case Op::ToDouble:
        return "to double";
    case Op::FromDouble:
        return "from double";
    case Op::FromInteger:
        return "from integer";
    }
    return "?";
}

// One answer as comparable bits: an extended value, a double's bits, or the comparisons' truth.
struct Answer {
    ExtendedBits bits;
    int binaryExponent = 0;
    bool operator==(const Answer&) const = default;
};

template <class T> ExtendedBits Bits(const T& x) {
    return BitsOf(x);
}

template <class T> T From(ExtendedBits b);
template <> inline long double From<long double>(ExtendedBits b) {
    return HardwareFromBits(b);
}
template <> inline SoftExtended From<SoftExtended>(ExtendedBits b) {
    return SoftFromBits(b);
}

// For FromDouble and FromInteger the operand's significand holds the double's or the integer's bits.
template <class T> Answer Run(Op op, ExtendedBits a, ExtendedBits b) {
    const T x = From<T>(a);
    const T y = From<T>(b);
    switch (op) {
    case Op::Add:
        return {Bits(T(x + y))};
    case Op::Sub:
        return {Bits(T(x - y))};
    case Op::Mul:
        return {Bits(T(x * y))};
    case Op::Div:
        return {Bits(T(x / y))};
    case Op::Rint: {
        // frexp's exponent rides along: the number text takes its first guess from it.
        return {Bits(T(RoundToInteger(x))), BinaryExponent(x)};
    }
    case Op::Compare: {
        const unsigned truth = (x == y ? 1U : 0U) | (x < y ? 2U : 0U) | (x <= y ? 4U : 0U) |
                               (x > y ? 8U : 0U) | (x >= y ? 16U : 0U) | (x != y ? 32U : 0U) |
                               (IsNan(x) ? 64U : 0U) | (IsInf(x) ? 128U : 0U);
        return {{static_cast<std::uint16_t>(truth), 0}};
    }
    case Op::ToDouble:
        return {{0, std::bit_cast<std::uint64_t>(static_cast<double>(x))}};
    case Op::FromDouble:
        return {Bits(T(std::bit_cast<double>(a.significand)))};
    case Op::FromInteger:
        return {Bits(a.signExponent & 1U ? T(static_cast<std::int64_t>(a.significand)) : T(a.significand))};
    }
    return {};
}

inline std::string Hex(ExtendedBits b) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016" PRIx64, b.signExponent, b.significand);
    return text;
}

// Empty when the hardware and the portable type agree, else what differs.
inline std::string Differs(Op op, ExtendedBits a, ExtendedBits b) {
    const ExtendedPrecision extended;
    const Answer hardware = Run<long double>(op, a, b);
    const Answer portable = Run<SoftExtended>(op, a, b);
    if (hardware == portable)
        return {};
    return std::string(Name(op)) + " " + Hex(a) + " " + Hex(b) + ": x87 " + Hex(hardware.bits) + " " +
           std::to_string(hardware.binaryExponent) + ", portable " + Hex(portable.bits) + " " +
           std::to_string(portable.binaryExponent);
}

} // namespace tavrin::differential
