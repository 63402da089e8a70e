#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The pictures both faces draw as the program starts, made when building (cmake/raw_picture.py) so
// that showing them needs no image decoder: width and height as 32-bit little-endian numbers, then
// the premultiplied 32-bit pixels (blue, green, red, alpha) row by row, packed in runs. A count byte n
// below 128 is followed by n + 1 pixels as they are; one of 128 or more by one pixel that stands
// n - 126 times.
namespace tavrin::rules {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels; // width × height × 4 bytes
};

// The picture in `data`; nothing when it is none (a PNG, say) or damaged.
std::optional<Picture> UnpackPicture(std::string_view data);

} // namespace tavrin::rules
