// Any table, then any run of settings operations and conversions on it: nothing crashes, a refused
// operation leaves the table as it was, and after every edit the table, its list and its grid agree
// with what the operation reported. Conversions raise only the documented errors, and a converted
// value's text reads again.
#include "core/TableOps.h"
#include "core/tavrin_core.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace tavrin;

// Names the broken rule before the crash, so a finding reads at once.
#define Check(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "broken: %s (line %d)\n", #condition, __LINE__);                            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Up to 24 arbitrary bytes, commas and CRs included, so the operations also meet names and cells
// that a line cannot hold.
std::string Text(FuzzedDataProvider& in) {
    return in.ConsumeRandomLengthString(24);
}

UnitRow Values(FuzzedDataProvider& in) {
    UnitRow row;
    for (std::string& cell : row)
        cell = Text(in);
    return row;
}

// A listed quantity mostly, any other name a line could have sometimes: no comma (the text before a
// line's first comma is its quantity) and no CR (a CR ends a line of the file).
std::string Quantity(const LineList& table, FuzzedDataProvider& in) {
    const std::vector<std::string> list = MemoToList(table);
    // One draw in eight takes a free name. An exhausted input yields the range's minimum, 0, and
    // so lands here too. Testing for an empty list first keeps list.size() - 1 below from
    // wrapping.
    if (list.empty() || in.ConsumeIntegralInRange(0, 7) == 0) {
        std::string name = Text(in);
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ',' || c == '\r'; }),
                   name.end());
        return name;
    }
    return list[in.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)];
}

// A row the grid shows for the quantity mostly (the row line then exists), any texts sometimes.
UnitRow At(const LineList& table, const std::string& quantity, FuzzedDataProvider& in, std::size_t* row) {
    // The row index is set even when random cells are returned instead, so a removal can receive
    // an index and cells that do not belong together.
    const std::vector<UnitRow> rows = MemoToGrid(table, quantity);
    *row = rows.empty() ? 0 : in.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1);
    if (rows.empty() || in.ConsumeIntegralInRange(0, 7) == 0)
        return Values(in);
    return rows[*row];
}

// Rebuilds the grid from the edited table and holds the operation's report against it. A refused
// edit has nothing to compare here; the main loop checks that it changed nothing. Removal passes
// null for the values, since no row is left to find.
void CheckUnitEdit(const LineList& table, const std::string& quantity, const UnitEdit& edit,
                   const UnitRow* values) {
    if (edit.refusal != TableRefusal::None)
        return;
    const std::vector<UnitRow> rows = MemoToGrid(table, quantity);
    // The row bound also proves the grid is not empty, which makes the index in the next check
    // valid.
    Check(edit.units == rows.size() && edit.row < rows.size());
    if (values)
        Check(rows[edit.row] == *values && edit.units <= kMaxUnits);
}

// A list edit can be refused for the table or for the name; either one means there is no result to
// check.
void CheckListEdit(const LineList& table, const ListEdit& edit) {
    if (edit.refusal != TableRefusal::None || edit.name != NameRefusal::None)
        return;
    Check(edit.quantities == MemoToList(table));
    Check(edit.quantities.empty() || edit.selected < edit.quantities.size());
}

// Converts one typed entry to a base value, then shows that base in every unit of the quantity and
// reads each text back with the same decimal sign.
void Convert(const LineList& table, FuzzedDataProvider& in) {
    const std::vector<std::string> list = MemoToList(table);
    if (list.empty())
        return;
    const std::string& quantity = list[in.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)];
    const std::vector<UnitRow> rows = MemoToGrid(table, quantity, kMaxUnits);
    // A listed quantity owes its place in the list to at least one line, so its grid must have a
    // row; the range below relies on that.
    Check(!rows.empty());
    // The unit number counts from 1: with three rows it is 1, 2 or 3.
    const int n = in.ConsumeIntegralInRange<int>(1, static_cast<int>(rows.size()));
    const std::string typed = in.ConsumeRandomLengthString(32);
    const char decimal = in.ConsumeBool() ? '.' : ',';
    std::optional<double> base;
    try {
        base = ConvertEntry(rows, n, typed, decimal);
    } catch (const NumberTextError&) {
        return;
    } catch (const FloatError&) {
        return;
    }
    if (!base)
        return;
    // A row that raises a documented error is skipped and not the end of the test, so the
    // remaining rows are still checked.
    for (const UnitRow& row : rows) {
        std::string shown;
        try {
            shown = UnitValueText(row, *base, decimal);
        } catch (const NumberTextError&) {
            continue;
        } catch (const FloatError&) {
            continue;
        }
        // No error is acceptable here. A number-text error aborts, and any other exception escapes
        // the target, which the fuzzer reports as a crash as well.
        try {
            (void)ReadNumber(shown, decimal);
        } catch (const NumberTextError&) {
            std::abort();
        }
    }
}

} // namespace

// The first bytes of the input become the table, up to 4096 of them, and the rest drives the
// steps. Each step takes a snapshot of the text, picks a quantity, runs one operation and checks
// the result, and the edited table carries over to the next step, so later operations work on what
// earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    LineList table(in.ConsumeRandomLengthString(4096));
    const LineList defaults(DefaultTableText());
    // The step limit bounds the time one input can take; the loop ends sooner when its bytes run
    // out.
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const std::string before = table.Text();
        const std::string quantity = Quantity(table, in);
        std::size_t row = 0;
        bool refused = false;
        // Notes a refusal for the check after the switch and passes the report on, so an operation
        // can be wrapped inside the call that checks it.
        const auto unitEdit = [&](const UnitEdit& edit) {
            refused = edit.refusal != TableRefusal::None;
            return edit;
        };
        const auto listEdit = [&](const ListEdit& edit) {
            refused = edit.refusal != TableRefusal::None || edit.name != NameRefusal::None;
            return edit;
        };
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            const UnitRow values = Values(in);
            // The operation runs while the arguments are evaluated, and the table is passed by
            // reference, so the check sees it already edited.
            CheckUnitEdit(table, quantity, unitEdit(AddUnit(table, quantity, values)), &values);
            break;
        }
        case 1: {
            const UnitRow at = At(table, quantity, in, &row), values = Values(in);
            CheckUnitEdit(table, quantity, unitEdit(InsertUnit(table, quantity, at, values)), &values);
            break;
        }
        case 2: {
            const UnitRow at = At(table, quantity, in, &row), values = Values(in);
            CheckUnitEdit(table, quantity, unitEdit(ChangeUnit(table, quantity, at, values)), &values);
            break;
        }
        case 3: {
            const UnitRow at = At(table, quantity, in, &row);
            const UnitEdit edit = unitEdit(RemoveUnit(table, quantity, at, row));
            CheckUnitEdit(table, quantity, edit, nullptr);
            // An accepted removal must leave a unit behind, so a quantity's only unit can pass
            // this check only by being refused.
            Check(edit.refusal != TableRefusal::None || edit.units >= 1);
            break;
        }
        case 4:
        case 5: {
            const std::string name = Text(in);
            const UnitRow values = Values(in);
            // The neighbour is the picked quantity, which may be a name the table lacks, or none
            // at all.
            const std::optional<std::string> next =
                in.ConsumeBool() ? std::optional<std::string>(quantity) : std::nullopt;
            const ListEdit edit = listEdit(InsertQuantity(table, name, next, values));
            CheckListEdit(table, edit);
            if (edit.refusal == TableRefusal::None && edit.name == NameRefusal::None)
                Check(FindRowLine(table, name, values).has_value() && edit.quantities[edit.selected] == name);
            break;
        }
        case 6: {
            const std::string name = Text(in);
            const ListEdit edit = listEdit(RenameQuantity(table, quantity, name, 0));
            CheckListEdit(table, edit);
            // Searches the lines themselves, so a line left under the old name is caught even if
            // the list hides it. Renaming to the same name rightly keeps those lines and is
            // exempt.
            if (edit.name == NameRefusal::None && name != quantity)
                Check(std::none_of(table.Lines().begin(), table.Lines().end(),
                                   [&](const std::string& line) { return LineQuantity(line) == quantity; }));
            break;
        }
        case 7: {
            const ListEdit edit = listEdit(RemoveQuantity(table, quantity));
            CheckListEdit(table, edit);
            // An accepted removal must take the name out of the list and still leave another
            // quantity in it.
            if (edit.refusal == TableRefusal::None)
                Check(!edit.quantities.empty() && std::find(edit.quantities.begin(), edit.quantities.end(),
                                                            quantity) == edit.quantities.end());
            break;
        }
        case 8:
            // This result bypasses listEdit, so the refusal check below does not apply: the table
            // must equal the defaults whatever it held before.
            CheckListEdit(table, LoadDefaults(table, defaults));
            Check(table == defaults);
            break;
        default:
            Convert(table, in);
            Check(table.Text() == before);
            break;
        }
        // Compares with the snapshot from the start of the step, so a refusal that comes after a
        // partial edit is caught.
        if (refused)
            Check(table.Text() == before);
        // Every line stays one line of the file.
        Check(LineList(table.Text()).Count() == table.Count());
    }
    return 0;
}
