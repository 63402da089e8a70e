#pragma once

#include "core/Conversion.h"
#include "core/LineList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings-mode edits of the working table. Every text is Big5 bytes; the caller maps the
// refusals to its messages. After an edit the caller rebuilds its views from the table
// (MemoToList / MemoToGrid) and selects what the result names, so the views never drift from it.
namespace tavrin {

inline constexpr std::size_t kMaxUnits = 20;

enum class TableRefusal {
    None,
    UnitsFull,      // the quantity already has kMaxUnits units (or more, from an edited file)
    LastUnit,       // the quantity's only unit
    LastQuantity,   // removing it would leave no listed quantity
    RowLineMissing, // no table line equals the row line (a short line from an edited file)
    BadText,        // a comma or control byte in a new text (see CheckText)
};

enum class NameRefusal {
    None,
    Empty,   // nothing but blanks (half-width or full-width), or nothing at all
    Comma,   // would split the line
    Control, // CR, LF, Ctrl-Z or another control byte: would break the file's lines
    InUse,   // another quantity already has this name
};

// A text that becomes a field: no comma, no control byte. A unit's values go through this too,
// since a locale whose decimal symbol is "," would otherwise split the line.
NameRefusal CheckText(std::string_view text);
NameRefusal CheckUnitValues(const UnitRow& values);

// The five texts a new unit starts with: "", "1", "0", "9.99999E99", "0".
const UnitRow& NewUnitValues();

// quantity + "," + the five cells joined by ",".
std::string RowLine(std::string_view quantity, const UnitRow& cells);

// The first table line equal to the row line of `cells`.
std::optional<std::size_t> FindRowLine(const LineList& table, std::string_view quantity,
                                       const UnitRow& cells);

// The units the grid shows for `quantity`: the length of its first run.
std::size_t UnitCount(const LineList& table, std::string_view quantity);

// Checks made before the unit editor opens, so a refused operation asks nothing.
TableRefusal CheckAddUnit(const LineList& table, std::string_view quantity);
TableRefusal CheckInsertUnit(const LineList& table, std::string_view quantity, const UnitRow& at);
TableRefusal CheckChangeUnit(const LineList& table, std::string_view quantity, const UnitRow& at);
TableRefusal CheckRemoveUnit(const LineList& table, std::string_view quantity, const UnitRow& at);

struct UnitEdit {
    TableRefusal refusal = TableRefusal::None;
    std::size_t row = 0;   // 0-based grid row of the edited unit (after a removal: the row to make current)
    std::size_t units = 0; // units of the quantity afterwards
    bool full() const { return units >= kMaxUnits; }
};

// After the last line of the quantity's first run (appended when it has no line).
UnitEdit AddUnit(LineList& table, std::string_view quantity, const UnitRow& values);
// Before the first line equal to the row line of `at`.
UnitEdit InsertUnit(LineList& table, std::string_view quantity, const UnitRow& at, const UnitRow& values);
// Replaces the first line equal to the row line of `at`.
UnitEdit ChangeUnit(LineList& table, std::string_view quantity, const UnitRow& at, const UnitRow& values);
// Deletes the first line equal to the row line of `at`; `currentRow` is the grid's current row.
UnitEdit RemoveUnit(LineList& table, std::string_view quantity, const UnitRow& at, std::size_t currentRow);

// `renaming` is the quantity being renamed: its own name is not "in use".
NameRefusal CheckQuantityName(const LineList& table, std::string_view name,
                              std::optional<std::string_view> renaming = std::nullopt);

TableRefusal CheckRemoveQuantity(const LineList& table, std::string_view quantity);

struct ListEdit {
    TableRefusal refusal = TableRefusal::None;
    NameRefusal name = NameRefusal::None;
    std::vector<std::string> quantities; // MemoToList of the table afterwards
    std::size_t selected = 0;            // entry to select; meaningless when quantities is empty
};

// A refused name or value leaves the table alone and says why.
ListEdit AddQuantity(LineList& table, std::string_view name, const UnitRow& values);
// Before the first line of quantity `before` (appended when there is none or no `before`).
ListEdit InsertQuantity(LineList& table, std::string_view name, std::optional<std::string_view> before,
                        const UnitRow& values);
// Every line of `quantity`, wherever it stands. `selected` is the entry that was selected.
ListEdit RenameQuantity(LineList& table, std::string_view quantity, std::string_view name,
                        std::size_t selected);
// Every line of `quantity`, wherever it stands; the first entry becomes selected.
ListEdit RemoveQuantity(LineList& table, std::string_view quantity);

// The table becomes `defaults`; the first entry becomes selected.
ListEdit LoadDefaults(LineList& table, const LineList& defaults);

} // namespace tavrin
