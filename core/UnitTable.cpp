/*
 * Reads the table's comma-separated lines as quantities and their units, without changing the
 * table. Neighbouring lines with the same text before the first comma form a run. The list gets an
 * entry for each run, while the grid takes only the first run of a quantity and cuts its lines
 * into five cells. LineQuantity and AfterQuantity return views into the line they are given, so
 * that line must outlive the result.
 */
#include "core/UnitTable.h"

#include <algorithm>
#include <unordered_map>

namespace tavrin {

std::string_view LineQuantity(std::string_view line) {
    const std::size_t comma = line.find(',');
    return comma == std::string_view::npos ? std::string_view{} : line.substr(0, comma);
}

std::string_view AfterQuantity(std::string_view line) {
    const std::size_t comma = line.find(',');
    return comma == std::string_view::npos ? line : line.substr(comma + 1);
}

LineRun FirstRun(const LineList& table, std::string_view quantity) {
    const auto& lines = table.Lines();
    std::size_t i = 0;
    while (i < lines.size() && LineQuantity(lines[i]) != quantity)
        ++i;
    const std::size_t start = i;
    // Only the first run counts; later lines of the same quantity stay hidden.
    while (i < lines.size() && LineQuantity(lines[i]) == quantity)
        ++i;
    return {start, i - start};
}

std::vector<std::string> MemoToList(const LineList& table) {
    std::vector<std::string> list;
    // Starting from the empty text leaves out an empty quantity at the top of the table, but a
    // later one is listed. Runs A, B, A give three entries, A twice.
    std::string_view previous;
    for (const auto& line : table.Lines()) {
        const std::string_view quantity = LineQuantity(line);
        if (quantity != previous) {
            previous = quantity;
            list.emplace_back(quantity);
        }
    }
    return list;
}

namespace {

UnitRow SplitRow(std::string_view line) {
    UnitRow row;
    std::string_view rest = AfterQuantity(line);
    // At most four commas are used up, so the last cell takes all that remains: "Q,a,b,c,d,e,f"
    // ends with "e,f". In a short line "Q,a,b" the first cell is "a", the next three stay empty
    // and "b" lands in the last.
    for (std::size_t column = 0; column < 4; ++column) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            continue; // the cell stays empty and nothing is taken off
        row[column] = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
    }
    row[4] = rest;
    return row;
}

} // namespace

std::vector<ListedRun> MemoToListWithRuns(const LineList& table) {
    const auto& lines = table.Lines();
    std::unordered_map<std::string_view, LineRun> firstRuns;
    std::vector<ListedRun> list;
    std::size_t start = 0;
    // The extra pass at i == size closes the last run.
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && i > start && LineQuantity(lines[i]) == LineQuantity(lines[start]))
            continue;
        if (i > start) {
            // A run of the empty quantity at the very start counts as a first run but is not listed.
            const std::string_view quantity = LineQuantity(lines[start]);
            // An existing key is left as it is, so the earliest run wins. The keys are views into
            // the table's lines.
            firstRuns.try_emplace(quantity, LineRun{start, i - start});
            if (start > 0 || !quantity.empty())
                list.push_back({std::string(quantity), {}});
        }
        start = i;
    }
    for (ListedRun& entry : list)
        entry.run = firstRuns.at(entry.quantity);
    return list;
}

std::vector<UnitRow> MemoToGrid(const LineList& table, std::string_view quantity, std::size_t limit) {
    return RunToGrid(table, FirstRun(table, quantity), limit);
}

std::vector<UnitRow> RunToGrid(const LineList& table, LineRun run, std::size_t limit) {
    const std::size_t count = std::min(run.length, limit);
    std::vector<UnitRow> rows;
    rows.reserve(count);
    for (std::size_t i = run.start; i < run.start + count; ++i)
        rows.push_back(SplitRow(table.Line(i)));
    return rows;
}

const std::array<std::string, 5>& GridTitles() {
    // "單位名稱", "比率項", "平移項", "極大值", "極小值" in Big5
    static const std::array<std::string, 5> titles = {
        "\xb3\xe6\xa6\xec\xa6\x57\xba\xd9", "\xa4\xf1\xb2\x76\xb6\xb5", "\xa5\xad\xb2\xbe\xb6\xb5",
        "\xb7\xa5\xa4\x6a\xad\xc8",         "\xb7\xa5\xa4\x70\xad\xc8",
    };
    return titles;
}

} // namespace tavrin
