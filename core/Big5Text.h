#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Converts the program's own UTF-8 texts to Big5 (code page 950) bytes through the C library's iconv.
// Throws std::runtime_error when the converter is missing or a character has no Big5 form.
std::string Big5FromUtf8(std::string_view utf8);

} // namespace tavrin
