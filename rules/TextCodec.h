#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::rules {

// Table texts are Big5 bytes and are never decoded in the core; what a face shows and reads is UTF-8.
// Each system converts with its own code page service (iconv's CP950 on Linux, code page 950 on
// Windows), so the rules convert through this.
class TextCodec {
public:
    virtual ~TextCodec() = default;
    // Never fails: a byte sequence that is not Big5 shows as U+FFFD and decoding goes on.
    virtual std::string FromBig5(std::string_view big5) const = 0;
    // Nothing when a character has no Big5 form.
    virtual std::optional<std::string> ToBig5(std::string_view utf8) const = 0;
};

// The first character of `utf8` that Big5 cannot hold, or the empty text.
std::string FirstNonBig5(const TextCodec& codec, std::string_view utf8);

// An error's message as the error box shows it, without the final ".". The core's table errors
// quote table texts, which are Big5 bytes and may hold any byte, NUL included, in an excerpt; a table
// file refused for its size and running out of memory are said in words; other messages are the
// library's.
std::string ErrorText(const std::exception& error, const TextCodec& codec);
// The error box's text: the message followed by "." (always appended).
std::string ErrorBoxText(std::string_view message);
// The text of the box, titled kApplicationErrorTitle, that reports an error no handler caught; null
// where the error is not known.
std::string ApplicationErrorText(const std::exception* error, const TextCodec& codec);
inline constexpr std::string_view kApplicationErrorTitle = "Application Error";

// The most of a table text that a box quotes, in UTF-16 units.
inline constexpr std::size_t kExcerptUnits = 40;

// A table text as a box quotes it: whole up to kExcerptUnits, else its start and "…", so that a
// field of any length (a table file may hold one of megabytes) still makes a box that opens at once.
std::string Excerpt(std::string_view utf8);
// The same for a text of Big5 bytes, of which only the start is decoded.
std::string Excerpt(const TextCodec& codec, std::string_view big5);

// The length of a UTF-8 text in UTF-16 units, the unit in which both faces' entry fields count.
std::size_t Utf16Length(std::string_view utf8);

// The longest start of `utf8` that takes at most `units` UTF-16 units; a character is never split.
std::string_view Utf16Prefix(std::string_view utf8, std::size_t units);

} // namespace tavrin::rules
