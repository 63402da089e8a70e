// Any text either reads or raises the number-text error, and whatever reads is written back as
// text that reads again.
#include "core/tavrin_core.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    long double value = 0;
    try {
        value = tavrin::ReadNumber(text);
    } catch (const tavrin::NumberTextError&) {
        return 0;
    }
    for (int precision : {9, 13, 15, 18}) {
        const std::string written = tavrin::NumberText(value, precision);
        try {
            (void)tavrin::ReadNumber(written);
        } catch (const tavrin::NumberTextError&) {
            // Rounded to `precision` digits, a value next to the largest extended one can lie beyond
            // it ("1.18973150E4932"), and such a text is an overflow by the rules; nothing else may fail.
            const long double largest = std::copysign(std::numeric_limits<long double>::max(), value);
            if (written != tavrin::NumberText(largest, precision))
                std::abort();
        }
    }
    try {
        (void)tavrin::ConvertedText(tavrin::HoldAsDouble(value));
    } catch (const tavrin::FloatError&) {
    }
    return 0;
}
