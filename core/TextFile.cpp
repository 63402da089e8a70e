/*
 * Cuts raw bytes into table lines in one forward scan, adding them after whatever the table
 * already holds.
 */
#include "core/TextFile.h"

namespace tavrin {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;

} // namespace

bool AppendTextFileLines(std::string_view data, LineList& table, bool completeOnly) {
    std::size_t pos = 0;
    while (pos < data.size() && data[pos] != kCtrlZ) {
        std::size_t end = pos;
        while (end < data.size() && data[end] != kCr && data[end] != kCtrlZ)
            ++end;
        // Ctrl-Z also ends a line, so only running out of bytes counts as unfinished: "a", CR, "b"
        // appends just "a".
        if (end == data.size() && completeOnly)
            return false;
        table.Append(std::string(data.substr(pos, end - pos)));
        pos = end;
        if (pos < data.size() && data[pos] == kCr) {
            ++pos;
            if (pos < data.size() && data[pos] == kLf)
                ++pos;
        }
    }
    return pos < data.size();
}

} // namespace tavrin
