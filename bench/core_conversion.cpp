/*
 * Times the core's number work without a window: one key release on the built-in table and on a
 * much larger one, then the reading and the writing of single numbers. Both page benchmarks build
 * a table and hand it to KeyRelease, whose timed loop splits it into rows, turns the typed text
 * into a base value and makes the other units' texts from that. Tables and inputs are built before
 * the timed loops, so their cost stays out of the results.
 */
#include "core/tavrin_core.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tavrin;

const std::string kVolume = "\xc5\xe9\xbf\x6e"; // "體積" in Big5

// One key release's core work on a page: reload the rows, check the typed text, show the others.
void KeyRelease(benchmark::State& state, const LineList& table, const std::string& quantity) {
    const std::string typed = "1234.5";
    std::size_t units = 0;
    for (auto _ : state) {
        const std::vector<UnitRow> rows = MemoToGrid(table, quantity);
        const std::optional<double> base = ConvertEntry(rows, 1, typed);
        // Row 0 is unit 1, the field typed in, so the texts start at row 1.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            std::string text = UnitValueText(rows[i], *base);
            benchmark::DoNotOptimize(text);
        }
        units = rows.size();
    }
    state.counters["units"] = static_cast<double>(units);
}

void BM_KeyReleaseVolume(benchmark::State& state) {
    const LineList table(DefaultTableText());
    KeyRelease(state, table, kVolume);
}
BENCHMARK(BM_KeyReleaseVolume);

// 10,000 lines with the volume units at the very end: the whole table is scanned.
void BM_KeyReleaseVolumeLargeTable(benchmark::State& state) {
    LineList table;
    for (int i = 0; table.Count() < 10000 - 16; ++i) {
        std::string line = "Q";
        // Twenty lines in a row share a quantity: i = 45 gives "Q2,unit45,1.5,0,9.99999E99,0".
        line.append(std::to_string(i / 20)).append(",unit").append(std::to_string(i));
        line.append(",1.5,0,9.99999E99,0");
        table.Append(std::move(line));
    }
    const LineList defaults(DefaultTableText());
    for (const auto& line : defaults.Lines())
        if (LineQuantity(line) == kVolume)
            table.Append(line);
    KeyRelease(state, table, kVolume);
}
BENCHMARK(BM_KeyReleaseVolumeLargeTable);

void BM_ReadNumber(benchmark::State& state) {
    const std::vector<std::string> texts = {"1", "0.0353156555321568", "9.99999E99", "-273.15",
                                            "3.86102158542446E-07"};
    for (auto _ : state)
        for (const auto& text : texts)
            benchmark::DoNotOptimize(ReadNumber(text));
    // One iteration reads the whole list, so the rate reported is per number, not per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ReadNumber);

void BM_NumberText(benchmark::State& state) {
    std::vector<Extended> values;
    // Parsed ahead of the timed loop, so that only the writing is measured.
    for (const char* text :
         {"1000.028", "0.0353156555321568", "123456789.5", "3.86102158542446E-07", "1e100"})
        values.push_back(ReadNumber(text));
    for (auto _ : state)
        for (const Extended& value : values) {
            std::string text = NumberText(value, 13);
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_NumberText);

} // namespace
