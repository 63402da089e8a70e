/*
 * Feeds UnpackPicture packed byte strings put together by hand and checks the picture that comes
 * out, or that none does. The helpers build a stream piece by piece: an eight-byte header, then
 * packets that either list their pixels or repeat one. The first test joins the pieces into whole
 * pictures, the second cuts, swells or mismatches them.
 */
#include "rules/PackedPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::rules {
namespace {

// The length is given because the bytes hold zeros: without it the string would end at the first
// one and kRed would be empty.
const std::string kRed("\x00\x00\xff\xff", 4);
const std::string kClear("\x00\x00\x00\x00", 4);
const std::string kHalfBlue("\x80\x00\x00\x80", 4);

// Width, then height, low byte first: 257 becomes 01 01 00 00.
std::string Header(std::uint32_t width, std::uint32_t height) {
    std::string bytes;
    for (const std::uint32_t value : {width, height})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

// The count byte is one less than the number of pixels, so two pixels give 1. An empty list would
// wrap to 0xff, which stands for a run.
std::string Literal(std::initializer_list<std::string> pixels) {
    std::string bytes(1, static_cast<char>(pixels.size() - 1));
    for (const std::string& pixel : pixels)
        bytes += pixel;
    return bytes;
}

std::string Repeat(const std::string& pixel, int times) {
    std::string bytes;
    for (int i = 0; i < times; ++i)
        bytes += pixel;
    return bytes;
}

// Runs start at 2, count byte 128, and end at 129, count byte 255.
std::string Repeated(unsigned times, const std::string& pixel) {
    return std::string(1, static_cast<char>(126 + times)) + pixel;
}

TEST(PackedPicture, UnpacksRunsAndLiteralsRowByRow) {
    const struct {
        const char* name;
        std::string data;
        std::uint32_t width, height;
        std::string pixels;
    } cases[] = {
        {"literal", Header(2, 1) + Literal({kRed, kClear}), 2, 1, kRed + kClear},
        {"run", Header(2, 2) + Repeated(4, kHalfBlue), 2, 2, Repeat(kHalfBlue, 4)},
        {"run across rows, then a literal", Header(3, 2) + Repeated(4, kRed) + Literal({kClear, kHalfBlue}),
         3, 2, Repeat(kRed, 4) + kClear + kHalfBlue},
        {"longest run and literal",
         Header(257, 1) + Repeated(129, kRed) + std::string(1, '\x7f') + Repeat(kClear, 128), 257, 1,
         Repeat(kRed, 129) + Repeat(kClear, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = UnpackPicture(c.data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(std::string(picture->pixels.begin(), picture->pixels.end()), c.pixels);
    }
}

// What is no picture of the build's is refused whole, never read past its end or drawn in part.
TEST(PackedPicture, RefusesWhatIsNoPicture) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"header cut short", Header(1, 1).substr(0, 7)},
        {"no pixels", Header(1, 1)},
        {"zero width", Header(0, 1) + Repeated(2, kRed)},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + Header(1, 1)},
        {"literal cut short", Header(2, 1) + Literal({kRed, kClear}).substr(0, 7)},
        {"run beyond the picture", Header(2, 1) + Repeated(3, kRed)},
        {"literal beyond the picture", Header(1, 1) + Literal({kRed, kRed})},
        {"too few pixels", Header(2, 2) + Repeated(3, kRed)},
        {"bytes after the picture", Header(1, 1) + Literal({kRed}) + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(UnpackPicture(c.data));
    }
}

} // namespace
} // namespace tavrin::rules
