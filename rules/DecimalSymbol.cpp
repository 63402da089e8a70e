/*
 * Narrows a decimal setting to one char: "," passes, "5" and "::" become '.'.
 */
#include "rules/DecimalSymbol.h"

namespace tavrin::rules {

char UsableDecimalSymbol(std::u16string_view setting) {
    if (setting.size() != 1)
        return '.';
    const char16_t c = setting.front();
    if (c <= u' ' || c >= 0x7F || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' ||
        c == u'E')
        return '.';
    // Only 0x21 to 0x7E get here, so the cast loses nothing.
    return static_cast<char>(c);
}

} // namespace tavrin::rules
