/*
 * Turns errors and table texts into UTF-8 fit for a message box, and measures UTF-8 in UTF-16
 * units. The measuring, the cutting and the search for a character Big5 lacks share one walk over
 * the text, which a callback can stop early. Excerpts are built on the cutting, and error texts
 * use excerpts for the number text they quote.
 */
#include "rules/TextCodec.h"

#include "core/Errors.h"
#include "rules/Messages.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace tavrin::rules {

namespace {

// Bytes in the UTF-8 sequence that `lead` starts; a stray byte counts as one character of its own.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Calls `each(character, utf16Units)` for every character of `utf8` until it returns false.
template <typename Each> void ForEachCharacter(std::string_view utf8, Each each) {
    for (std::size_t i = 0; i < utf8.size();) {
        // A sequence cut off by the end of the text is clamped to the bytes left, so substr and
        // the step stay in range. A four-byte character counts as two units, a surrogate pair in
        // UTF-16.
        const std::size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        if (!each(utf8.substr(i, length), length == 4 ? std::size_t{2} : std::size_t{1}))
            return;
        i += length;
    }
}

} // namespace

std::string FirstNonBig5(const TextCodec& codec, std::string_view utf8) {
    std::string found;
    ForEachCharacter(utf8, [&](std::string_view character, std::size_t) {
        if (codec.ToBig5(character))
            return true;
        found = character;
        return false;
    });
    return found;
}

std::string Excerpt(std::string_view utf8) {
    const std::string_view start = Utf16Prefix(utf8, kExcerptUnits);
    return start.size() == utf8.size() ? std::string(utf8) : std::string(start) + "…";
}

std::string Excerpt(const TextCodec& codec, std::string_view big5) {
    // Enough bytes for more characters than the excerpt shows, whatever their widths.
    constexpr std::size_t kBytes = 4 * kExcerptUnits;
    // With 161 one-byte characters, 160 are decoded and "…" added; the inner Excerpt then keeps 40
    // and adds its own "…". A two-byte character split at byte 160 lies beyond the part shown.
    return Excerpt(codec.FromBig5(big5.substr(0, kBytes)) + (big5.size() > kBytes ? "…" : ""));
}

std::string ErrorText(const std::exception& error, const TextCodec& codec) {
    // The message is rebuilt around an excerpt instead of taken from the error, since the
    // offending text can be of any length.
    if (const auto* numberError = dynamic_cast<const NumberTextError*>(&error))
        return NumberTextError::MessageFor(Excerpt(codec, numberError->Text()));
    if (const auto* tooLarge = dynamic_cast<const TableFileTooLarge*>(&error))
        return messages::TableFileTooLarge(tooLarge->Size(), tooLarge->Limit());
    if (const auto* tableError = dynamic_cast<const TableError*>(&error))
        return codec.FromBig5(tableError->Message());
    // The library's own words for these ("std::bad_alloc", "vector::_M_realloc_insert") mean nothing
    // to the person who sees the box.
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
        return "Out of memory";
    return error.what();
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    text += '.';
    return text;
}

std::string ApplicationErrorText(const std::exception* error, const TextCodec& codec) {
    return ErrorBoxText(error ? ErrorText(*error, codec) : "Unknown error");
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    ForEachCharacter(utf8, [&](std::string_view, std::size_t n) {
        units += n;
        return true;
    });
    return units;
}

std::string_view Utf16Prefix(std::string_view utf8, std::size_t units) {
    std::size_t bytes = 0;
    std::size_t used = 0;
    ForEachCharacter(utf8, [&](std::string_view character, std::size_t n) {
        // Stops before a character that would overrun: with 3 units, "ab" and then a four-byte
        // character gives "ab", as 2 + 2 exceeds 3. The result views the caller's bytes, so they
        // must outlive it.
        if (used + n > units)
            return false;
        used += n;
        bytes += character.size();
        return true;
    });
    return utf8.substr(0, bytes);
}

} // namespace tavrin::rules
