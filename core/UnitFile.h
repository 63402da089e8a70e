#pragma once

#include "core/LineList.h"

#include <string>

namespace tavrin {

inline constexpr const char* kUnitFileName = "Unit.Txt";

// Reads the file at `path` into `table`, or writes `table` to it when it is missing. Throws IoError;
// after a failure `table` holds what was read so far. On Windows the path is UTF-8.
void FileToMemo(LineList& table, const std::string& path);

// Replaces the content of the file at `path` with the table's text. Throws IoError and then leaves
// the previous content in place.
void MemoToFile(const LineList& table, const std::string& path);

// Whether anything (a file, a link, a folder) stands at `path`.
bool UnitFileExists(const std::string& path = kUnitFileName);

// The same on "Unit.Txt" of the working directory.
inline void FileToMemo(LineList& table) {
    FileToMemo(table, kUnitFileName);
}
inline void MemoToFile(const LineList& table) {
    MemoToFile(table, kUnitFileName);
}

} // namespace tavrin
