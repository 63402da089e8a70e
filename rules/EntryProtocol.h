#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The entry fields' protocol, shared by the conversion pages and the unit editor: a field keeps its
// last accepted text and its caret, takes the caret at every key press, checks its text at every key
// release and, refused, falls back to both. Texts are UTF-8; carets and lengths count the face's own
// characters (UTF-16 units on both systems).
namespace tavrin::rules {

// What a field remembers between keys.
struct FieldMemory {
    std::string lastText; // the last accepted text (the field's Hint)
    int caret = 0;        // the caret position to fall back to (the field's Tag)
};

// The characters typing may put into a conversion page's field; text the program writes may be longer.
inline constexpr std::size_t kTypedLimit = 13;

// Empty once blanks and control characters (everything up to U+0020) are trimmed.
bool IsBlankText(std::string_view utf8);

// How many more characters typing may add to a field of `length` characters when `replaced` of them
// give way (a selection typed over). `limit` 0 is no limit.
std::size_t TypedRoom(std::size_t limit, std::size_t length, std::size_t replaced);

// Text that arrives whole, without a key of its own (a paste, a middle-click, an input method's
// commit), goes in whole or not at all: nothing when it takes more than `room` characters. Cut to
// the room, it would be another number than the one the user gave.
std::optional<std::string> WithinRoom(std::string_view utf8, std::size_t room);

// What a paste puts into a field: the clipboard's first line, without the line end or the tabs that a
// copy from another program leaves after the value; nothing when that does not fit `room`.
std::optional<std::string> PastedText(std::string_view clipboard, std::size_t room);

} // namespace tavrin::rules
