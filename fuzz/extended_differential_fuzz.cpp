// The portable extended type against the x87 unit on operands the fuzzer chooses: any difference in
// the bits of a result stops the run.
#include "tests/core/support/ExtendedDifferential.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using namespace tavrin;
using namespace tavrin::differential;

// Ten bytes as an operand in the x87 layout, its integer bit set as the exponent says: the portable
// type, as the rules use it, never holds the encodings the x87 unit refuses.
ExtendedBits Operand(const std::uint8_t* bytes) {
    ExtendedBits bits;
    std::memcpy(&bits.significand, bytes, 8);
    bits.signExponent = static_cast<std::uint16_t>(bytes[8] | bytes[9] << 8);
    if ((bits.signExponent & 0x7fffU) == 0)
        bits.significand &= ~(1ULL << 63);
    else
        bits.significand |= 1ULL << 63;
    return bits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 21)
        return 0;
    const Op op = kOps[data[0] % std::size(kOps)];
    const ExtendedBits a = op == Op::FromDouble || op == Op::FromInteger
                               ? ExtendedBits{static_cast<std::uint16_t>(data[9] & 1U),
                                              [&] {
                                                  std::uint64_t raw = 0;
                                                  std::memcpy(&raw, data + 1, 8);
                                                  return raw;
                                              }()}
                               : Operand(data + 1);
    const ExtendedBits b = Operand(data + 11);
    if (const std::string difference = Differs(op, a, b); !difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
