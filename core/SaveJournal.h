#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A save that has to rewrite a file in place (its folder takes no new file, the file has other names
// or another owner) and that a kill or a power cut at any moment must not tear. Before anything of
// the old content is overwritten, copies of the new and of the old content are put after it, behind
// an end marker that readers of the text file stop at, with a trailer as the file's last bytes that
// says where everything is and holds the checksums of both contents. Then the new content is copied
// over the start and the file is cut to it.
//
// A save that stopped part-way leaves the trailer, and the next load or save settles the file, but
// only when the file is byte for byte a state that save can have left: the old content (checked
// against its checksum) or, once the copies are whole, every byte of the start either the old or the
// new one, and the trailer exactly where a save of those two sizes puts it. Anything else (an editor
// changed the file meanwhile, a tail that only looks like a trailer) is left alone, and the file's
// visible text is what loads.
namespace tavrin::journal {

inline constexpr std::uint64_t kTrailerSize = 56;

struct Layout {
    std::uint64_t oldSize = 0;     // the old content; the end marker stands right after it
    std::uint64_t newSize = 0;     // the new content
    std::uint64_t copyAt = 0;      // where the copy of the new content stands
    std::uint64_t checksum = 0;    // of the new content
    std::uint64_t oldChecksum = 0; // of the old content, whose copy follows the new one's
    std::uint64_t trailerAt = 0;
    std::uint64_t OldCopyAt() const { return copyAt + newSize; }
    std::uint64_t FileSize() const { return trailerAt + kTrailerSize; }
};

// Where a save of `content` over the file's `old` bytes puts the copies and the trailer: past both
// contents (the copy over the start never reaches them), the trailer never across a page boundary (a
// kill writes a page whole or not at all).
Layout Plan(std::string_view old, std::string_view content);

// The trailer's bytes for `layout`.
std::string Trailer(const Layout& layout);

// The layout that the last kTrailerSize bytes of a file of `fileSize` bytes describe, or nothing
// when they are no trailer of a save of that file's size.
std::optional<Layout> ReadTrailer(std::string_view last, std::uint64_t fileSize);

std::uint64_t Checksum(std::string_view bytes);

// What settling a whole file does.
enum class Step {
    Keep,   // no save stopped part-way in it, or the file is not as such a save left it: untouched
    Finish, // the copy of the new content is whole: it goes over the start and the file is cut to it
    Undo,   // the copy is not whole and the start is still the old content: the file is cut to it
};

struct Settlement {
    Step step = Step::Keep;
    std::string_view content; // the table text the file holds once settled (the file itself for Keep)
    std::uint64_t size = 0;   // the file's size once settled
};

// How to settle the bytes of a whole file.
Settlement Settle(std::string_view file);

} // namespace tavrin::journal
