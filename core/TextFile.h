#pragma once

#include "core/LineList.h"

#include <string_view>

namespace tavrin {

// Ends a text file wherever it stands; nothing after it is read.
inline constexpr char kCtrlZ = 26;

// Appends the lines of a text file's bytes by the text-file rules: CR or CR LF ends a line, a lone LF
// is an ordinary byte, Ctrl-Z ends the file. With `completeOnly`, a last line that has no end yet (a
// read broke off) is left out. Returns true when a Ctrl-Z was met.
bool AppendTextFileLines(std::string_view data, LineList& table, bool completeOnly);

} // namespace tavrin
