/*
 * Text checks for the entry fields that keep no state; PastedText trims a clipboard line, then
 * leaves the fit to WithinRoom.
 */
#include "rules/EntryProtocol.h"

#include "rules/TextCodec.h"

#include <algorithm>
#include <limits>

namespace tavrin::rules {

bool IsBlankText(std::string_view utf8) {
    // Every byte of a character above U+007F is at least 0x80, so a byte test sees characters.
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

std::size_t TypedRoom(std::size_t limit, std::size_t length, std::size_t replaced) {
    if (limit == 0)
        return std::numeric_limits<std::size_t>::max();
    // Capping `replaced` at `length` keeps the unsigned subtraction from wrapping. Limit 13,
    // length 13, replaced 4: 9 are kept, 4 may be typed.
    const std::size_t kept = length - std::min(replaced, length);
    return kept >= limit ? 0 : limit - kept;
}

std::optional<std::string> WithinRoom(std::string_view utf8, std::size_t room) {
    if (Utf16Length(utf8) > room)
        return std::nullopt;
    return std::string(utf8);
}

std::optional<std::string> PastedText(std::string_view clipboard, std::size_t room) {
    // Without a newline, find gives npos and substr takes the whole text.
    std::string_view line = clipboard.substr(0, clipboard.find('\n'));
    // Only the end is trimmed: "12\t\r\n" gives "12", but a leading tab stays.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\t'))
        line.remove_suffix(1);
    return WithinRoom(line, room);
}

} // namespace tavrin::rules
