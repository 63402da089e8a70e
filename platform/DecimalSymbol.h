#pragma once

namespace tavrin::platform {

// The locale's numeric radix character, "." when none is set or it is not one ASCII byte.
// Read it again after QEvent::LocaleChange.
char DecimalSymbol();

} // namespace tavrin::platform
