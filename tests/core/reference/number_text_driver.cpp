// Reads requests on standard input and answers each on one line, for the reference check:
//   N <precision> <significand hex> <sign+exponent hex>   ->  NumberText of that extended value
//   R <text>                                              ->  ReadNumber's bits, or ERR
#include "core/tavrin_core.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void PrintBits(tavrin::Extended value) {
    const tavrin::ExtendedBits bits = tavrin::BitsOf(value);
    std::printf("%llx %x\n", static_cast<unsigned long long>(bits.significand), bits.signExponent);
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
            std::printf("%s\n",
                        tavrin::NumberText(
                            tavrin::ExtendedFromBits({static_cast<std::uint16_t>(signExponent), significand}),
                            precision)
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
