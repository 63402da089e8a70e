/*
 * Unpacks a run-packed picture in one pass, checking each packet against both the input left and
 * the room left before copying. Any mismatch gives nothing, never a partly filled picture.
 */
#include "rules/PackedPicture.h"

#include <algorithm>
#include <cstring>

namespace tavrin::rules {

namespace {
// Larger than any picture of the program; a header beyond it is no picture (a PNG's signature reads
// as a width of 1.2 billion).
constexpr std::uint32_t kMaxSide = 0x4000;

// Needs four bytes, lowest first: 0, 1, 0, 0 gives 256. The cast keeps bytes from 128 up from
// being sign-extended.
std::uint32_t Number(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    return value;
}
} // namespace

std::optional<Picture> UnpackPicture(std::string_view data) {
    if (data.size() < 8)
        return std::nullopt;
    Picture picture;
    picture.width = Number(data.substr(0, 4));
    picture.height = Number(data.substr(4, 4));
    if (picture.width == 0 || picture.height == 0 || picture.width > kMaxSide || picture.height > kMaxSide)
        return std::nullopt;
    // With both sides at most 0x4000 this is at most 2^30, so it cannot overflow.
    const std::size_t size = std::size_t{picture.width} * picture.height * 4;
    picture.pixels.resize(size);
    std::uint8_t* out = picture.pixels.data();
    std::size_t written = 0;
    std::size_t at = 8;
    while (written < size) {
        if (at >= data.size())
            return std::nullopt;
        const unsigned count = static_cast<std::uint8_t>(data[at++]);
        const bool run = count >= 128;
        // Count 127 means 128 separate pixels, 128 a run of 2 and 255 a run of 129.
        const std::size_t pixels = run ? count - 126 : count + 1;
        const std::size_t bytes = (run ? 1 : pixels) * 4;
        if (data.size() - at < bytes || size - written < pixels * 4)
            return std::nullopt;
        if (run) {
            for (std::size_t i = 0; i < pixels; ++i)
                std::memcpy(out + written + i * 4, data.data() + at, 4);
        } else {
            std::memcpy(out + written, data.data() + at, bytes);
        }
        at += bytes;
        written += pixels * 4;
    }
    // Bytes left over after the last pixel also mean damaged data.
    if (at != data.size())
        return std::nullopt;
    return picture;
}

} // namespace tavrin::rules
