#include "core/SaveJournal.h"

#include "core/TextFile.h"

#include <algorithm>

namespace tavrin::journal {

namespace {

// Starts with the text file's end marker, so the trailer never reads as table lines.
constexpr std::string_view kMagic{"\x1aTavrin\x02", 8};
constexpr std::uint64_t kPage = 4096;
constexpr std::size_t kFieldsEnd = 48; // magic and five fields; the trailer's own checksum follows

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

// Where a save of these sizes puts its parts; the checksums are left out.
Layout Positions(std::uint64_t oldSize, std::uint64_t newSize) {
    Layout layout;
    layout.oldSize = oldSize;
    layout.newSize = newSize;
    // One byte past both contents: the end marker after the old one, and the one written after the
    // new content when it is copied over the start.
    layout.copyAt = std::max(oldSize, newSize) + 1;
    layout.trailerAt = layout.OldCopyAt() + oldSize;
    if (layout.trailerAt % kPage + kTrailerSize > kPage)
        layout.trailerAt = (layout.trailerAt / kPage + 1) * kPage;
    return layout;
}

bool AllZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// Whether every byte of the file's start is the one the old or the new content puts there: the
// state of a copy over the start that stopped anywhere, in any order of its pages.
bool OldOrNewAtEveryByte(std::string_view start, std::string_view old, std::string_view content) {
    for (std::size_t i = 0; i < start.size(); ++i) {
        const char before = i < old.size() ? old[i] : i == old.size() ? kCtrlZ : '\0';
        const char after = i < content.size() ? content[i] : i == content.size() ? kCtrlZ : before;
        if (start[i] != before && start[i] != after)
            return false;
    }
    return true;
}

} // namespace

std::uint64_t Checksum(std::string_view bytes) {
    // FNV-1a: tells a whole copy from one that a kill cut short or that holds other bytes.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

Layout Plan(std::string_view old, std::string_view content) {
    Layout layout = Positions(old.size(), content.size());
    layout.checksum = Checksum(content);
    layout.oldChecksum = Checksum(old);
    return layout;
}

std::string Trailer(const Layout& layout) {
    std::string out(kMagic);
    Put(out, layout.oldSize);
    Put(out, layout.newSize);
    Put(out, layout.copyAt);
    Put(out, layout.checksum);
    Put(out, layout.oldChecksum);
    Put(out, Checksum(out));
    return out;
}

std::optional<Layout> ReadTrailer(std::string_view last, std::uint64_t fileSize) {
    if (last.size() != kTrailerSize || fileSize < kTrailerSize || last.substr(0, kMagic.size()) != kMagic ||
        Get(last, kFieldsEnd) != Checksum(last.substr(0, kFieldsEnd)))
        return std::nullopt;
    const std::uint64_t oldSize = Get(last, 8);
    const std::uint64_t newSize = Get(last, 16);
    // Sizes no file reaches would overflow the positions below.
    if (oldSize > fileSize || newSize > fileSize)
        return std::nullopt;
    Layout layout = Positions(oldSize, newSize);
    // Every part exactly where a save of these sizes put it, the trailer ending the file.
    if (Get(last, 24) != layout.copyAt || layout.FileSize() != fileSize)
        return std::nullopt;
    layout.checksum = Get(last, 32);
    layout.oldChecksum = Get(last, 40);
    return layout;
}

Settlement Settle(std::string_view file) {
    const Settlement keep{Step::Keep, file, file.size()};
    if (file.size() < kTrailerSize)
        return keep;
    const std::optional<Layout> layout = ReadTrailer(file.substr(file.size() - kTrailerSize), file.size());
    if (!layout)
        return keep;
    const std::string_view content = file.substr(layout->copyAt, layout->newSize);
    const std::string_view oldCopy = file.substr(layout->OldCopyAt(), layout->oldSize);
    const std::uint64_t copiesEnd = layout->OldCopyAt() + layout->oldSize;
    // Nothing was written between the copies and the trailer.
    if (!AllZero(file.substr(copiesEnd, layout->trailerAt - copiesEnd)))
        return keep;
    // Both copies whole: the save got past its first sync (or its writes all landed before a power cut).
    const bool copied = Checksum(content) == layout->checksum && Checksum(oldCopy) == layout->oldChecksum;
    const std::string_view start = file.substr(0, layout->copyAt);
    const std::string_view old = start.substr(0, layout->oldSize);
    // The start untouched: the old content, then the end marker or not yet, then nothing.
    if (Checksum(old) == layout->oldChecksum && (start[old.size()] == kCtrlZ || start[old.size()] == '\0') &&
        AllZero(start.substr(old.size() + 1))) {
        if (copied)
            return {Step::Finish, content, layout->newSize};
        return {Step::Undo, old, layout->oldSize};
    }
    // The copy over the start (the save's or a settling's) begins only once both copies are whole.
    if (copied && OldOrNewAtEveryByte(start, oldCopy, content))
        return {Step::Finish, content, layout->newSize};
    return keep;
}

} // namespace tavrin::journal
