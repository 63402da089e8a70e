// Any text either reads or raises the number-text error, and whatever reads is written back as
// text that reads again.
#include "core/tavrin_core.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrin::Extended value = 0;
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
            const auto sign = static_cast<std::uint16_t>(value < 0 ? 0x8000U : 0U);
            const tavrin::Extended largest =
                tavrin::ExtendedFromBits({static_cast<std::uint16_t>(sign | 0x7ffeU), ~0ULL});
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
