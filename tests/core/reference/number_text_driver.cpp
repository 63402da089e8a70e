// Reads requests on standard input and answers each on one line, for the reference check:
//   N <precision> <significand hex> <sign+exponent hex>   ->  NumberText of that extended value
//   R <text>                                              ->  ReadNumber's bits, or ERR
#include "core/tavrin_core.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

long double FromBits(std::uint64_t significand, std::uint16_t signExponent) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &signExponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void PrintBits(long double value) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, 10);
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    std::printf("%llx %x\n", static_cast<unsigned long long>(significand), signExponent);
}

} // namespace

int main() {
    std::string op;
    while (std::cin >> op) {
        if (op == "N") {
            int precision = 0;
            std::uint64_t significand = 0;
            unsigned signExponent = 0;
            std::cin >> std::dec >> precision >> std::hex >> significand >> signExponent >> std::dec;
            std::printf(
                "%s\n",
                tavrin::NumberText(FromBits(significand, static_cast<std::uint16_t>(signExponent)), precision)
                    .c_str());
        } else if (op == "R") {
            std::string text;
            std::cin >> text;
            try {
                PrintBits(tavrin::ReadNumber(text));
            } catch (const tavrin::NumberTextError&) {
                std::printf("ERR\n");
            }
        }
    }
    return 0;
}
