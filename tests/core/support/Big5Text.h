#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Converts a test's UTF-8 text to Big5 (code page 950) bytes with the system's own converter (iconv on
// Linux, code page 950 on Windows), so expectations are written readably and checked independently of
// the core's byte tables. Throws std::runtime_error when a character has no Big5 form.
std::string Big5FromUtf8(std::string_view utf8);

} // namespace tavrin
