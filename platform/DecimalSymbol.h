#pragma once

#include <functional>

namespace tavrin::platform {

// The locale's numeric radix character where the program can use it, else ".".
// Read it again after QEvent::LocaleChange.
char DecimalSymbol();

// Tests put a symbol of their choosing in place of the locale's; an empty function restores it.
void SetDecimalSymbolSource(std::function<char()> source);

} // namespace tavrin::platform
