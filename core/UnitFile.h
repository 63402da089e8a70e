#pragma once

#include "LineList.h"

#include <string>

namespace tavrin {

inline constexpr const char* kUnitFileName = "Unit.Txt";

// Reads "Unit.Txt" of the working directory into `table`, or writes `table` to it when it is missing.
// Throws IoError; after a failure `table` holds what was read so far.
void FileToMemo(LineList& table);

// Replaces the content of "Unit.Txt" with the table's text. Throws IoError and then
// leaves the previous content in place.
void MemoToFile(const LineList& table);

// Same, on an explicit path (tests and tools).
void FileToMemo(LineList& table, const std::string& path);
void MemoToFile(const LineList& table, const std::string& path);

} // namespace tavrin
