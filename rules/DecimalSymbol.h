#pragma once

#include <string_view>

namespace tavrin::rules {

// The decimal symbol the program uses for a system's setting (UTF-16, as both systems give it): the
// setting when it is one printable ASCII character that number text has no other use for, else ".".
// A digit, a sign, an exponent letter or a blank would make typed numbers ambiguous; a character
// beyond ASCII has no one-byte Big5 form.
char UsableDecimalSymbol(std::u16string_view setting);

} // namespace tavrin::rules
