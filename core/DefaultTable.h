#pragma once

#include <string>

namespace tavrin {

// The built-in table's text: 117 lines of Big5 bytes, CR LF after each.
std::string DefaultTableText();

} // namespace tavrin
