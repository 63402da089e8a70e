#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A save that has to rewrite a file in place (its folder takes no new file, the file has other names
// or another owner) and that a kill or a power cut at any moment must not tear. Before anything of
// the old content is overwritten, the new content is put after it, behind an end marker that readers
// of the text file stop at, with a trailer as the file's last bytes that says where everything is.
// Then the new content is copied over the start and the file is cut to it. A save that stopped
// part-way leaves the trailer, and the next load or save settles the file: it finishes the copy when
// the copy behind the marker is whole, and otherwise cuts the file back to its old content.
namespace tavrin::journal {

inline constexpr std::uint64_t kTrailerSize = 48;

struct Layout {
    std::uint64_t oldSize = 0;  // the old content; the end marker stands right after it
    std::uint64_t newSize = 0;  // the new content
    std::uint64_t copyAt = 0;   // where the copy of the new content stands
    std::uint64_t checksum = 0; // of the new content
    std::uint64_t trailerAt = 0;
    std::uint64_t FileSize() const { return trailerAt + kTrailerSize; }
};

// Where a save of `content` over `oldSize` bytes puts the copy and the trailer: past both contents
// (the copy over the start never reaches them), the trailer never across a page boundary (a kill
// writes a page whole or not at all).
Layout Plan(std::uint64_t oldSize, std::string_view content);

// The trailer's bytes for `layout`.
std::string Trailer(const Layout& layout);

// The layout that the last kTrailerSize bytes of a file of `fileSize` bytes describe, or nothing
// when they are no trailer of a save.
std::optional<Layout> ReadTrailer(std::string_view last, std::uint64_t fileSize);

std::uint64_t Checksum(std::string_view bytes);

// What the bytes of a whole file hold once settled: the new content of a save whose copy is whole,
// the old content of one whose copy is not, and the bytes themselves when no save stopped part-way.
std::string_view Settled(std::string_view file);

} // namespace tavrin::journal
