#pragma once

#include "core/Conversion.h"
#include "core/LineList.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The text before the line's first comma; the empty text when the line has no comma.
std::string_view LineQuantity(std::string_view line);

// The text after the line's first comma; the whole line when it has no comma.
std::string_view AfterQuantity(std::string_view line);

// The lines [start, start + length) of the first run of `quantity`; start == Count() when it has none.
struct LineRun {
    std::size_t start = 0;
    std::size_t length = 0;
};
LineRun FirstRun(const LineList& table, std::string_view quantity);

// One entry per run of consecutive lines of the same quantity, in table order.
std::vector<std::string> MemoToList(const LineList& table);

// The entries of MemoToList, each with the first run of its quantity (the lines MemoToGrid shows for
// it), found in one pass: building every page costs the table's size once, not once per page.
struct ListedRun {
    std::string quantity;
    LineRun run;
};
std::vector<ListedRun> MemoToListWithRuns(const LineList& table);

// The units of the first run of `quantity`, split into the five grid columns (rows 1..n, no header);
// at most `limit` of them.
std::vector<UnitRow> MemoToGrid(const LineList& table, std::string_view quantity,
                                std::size_t limit = static_cast<std::size_t>(-1));
// The same for a run already found.
std::vector<UnitRow> RunToGrid(const LineList& table, LineRun run,
                               std::size_t limit = static_cast<std::size_t>(-1));

// The grid's column titles, Big5.
const std::array<std::string, 5>& GridTitles();

} // namespace tavrin
