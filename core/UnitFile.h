#pragma once

#include "core/LineList.h"

#include <cstdint>
#include <string>

namespace tavrin {

inline constexpr const char* kUnitFileName = "Unit.Txt";

// No real table comes near this: the built-in one is 4,776 bytes and 100,000 units take about 4 MB.
// A larger file is refused before it is read (TableFileTooLarge), so no file can take start-up's
// time or memory.
inline constexpr std::uint64_t kMaxTableFileSize = 8 * 1024 * 1024;

// Reads the file at `path` into `table`, or writes `table` to it when it is missing. A save that
// stopped part-way in it is settled first (core/SaveJournal.h). Throws IoError; after a failure
// `table` holds what was read so far. On Windows the path is UTF-8.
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
