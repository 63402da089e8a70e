#include "core/SaveJournal.h"

#include <algorithm>

namespace tavrin::journal {

namespace {

// Starts with the text file's end marker, so the trailer never reads as table lines.
constexpr std::string_view kMagic{"\x1aTavrin\x1a", 8};
constexpr std::uint64_t kPage = 4096;
constexpr std::size_t kFieldsEnd = 40; // magic and four fields; the trailer's own checksum follows

void Put(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t Get(std::string_view in, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

std::uint64_t Checksum(std::string_view bytes) {
    // FNV-1a: tells a whole copy from one that a kill cut short or that holds old bytes.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

Layout Plan(std::uint64_t oldSize, std::string_view content) {
    Layout layout;
    layout.oldSize = oldSize;
    layout.newSize = content.size();
    // One byte past both contents: the end marker after the old one, and the one written after the
    // new content when it is copied over the start.
    layout.copyAt = std::max(oldSize, layout.newSize) + 1;
    layout.checksum = Checksum(content);
    layout.trailerAt = layout.copyAt + layout.newSize;
    if (layout.trailerAt % kPage + kTrailerSize > kPage)
        layout.trailerAt = (layout.trailerAt / kPage + 1) * kPage;
    return layout;
}

std::string Trailer(const Layout& layout) {
    std::string out(kMagic);
    Put(out, layout.oldSize);
    Put(out, layout.newSize);
    Put(out, layout.copyAt);
    Put(out, layout.checksum);
    Put(out, Checksum(out));
    return out;
}

std::optional<Layout> ReadTrailer(std::string_view last, std::uint64_t fileSize) {
    if (last.size() != kTrailerSize || fileSize < kTrailerSize || last.substr(0, kMagic.size()) != kMagic ||
        Get(last, kFieldsEnd) != Checksum(last.substr(0, kFieldsEnd)))
        return std::nullopt;
    Layout layout;
    layout.oldSize = Get(last, 8);
    layout.newSize = Get(last, 16);
    layout.copyAt = Get(last, 24);
    layout.checksum = Get(last, 32);
    layout.trailerAt = fileSize - kTrailerSize;
    // Every part where this trailer's save put it, and nothing overlapping.
    if (layout.oldSize >= layout.copyAt || layout.newSize >= layout.copyAt ||
        layout.copyAt > layout.trailerAt || layout.newSize > layout.trailerAt - layout.copyAt)
        return std::nullopt;
    return layout;
}

std::string_view Settled(std::string_view file) {
    if (file.size() < kTrailerSize)
        return file;
    const std::optional<Layout> layout = ReadTrailer(file.substr(file.size() - kTrailerSize), file.size());
    if (!layout)
        return file;
    const std::string_view copy = file.substr(layout->copyAt, layout->newSize);
    return Checksum(copy) == layout->checksum ? copy : file.substr(0, layout->oldSize);
}

} // namespace tavrin::journal
