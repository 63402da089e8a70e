/*
 * Edits a table of comma-joined text lines, where neighbouring lines with the same leading
 * quantity form a run and each line holds one unit. The check functions only read the table and
 * give a reason to refuse. Apart from LoadDefaults, the editing functions run these checks
 * themselves, leave the table alone on a refusal, and otherwise change it and report the resulting
 * row and count or quantity list. A row is identified by its whole text, not by an index, so
 * callers must pass its cells exactly as stored.
 */
#include "core/TableOps.h"

#include "core/UnitTable.h"

#include <algorithm>

namespace tavrin {

namespace {

// The quantity-list entry whose run holds `line`, as MemoToList numbers them.
std::optional<std::size_t> EntryOfLine(const LineList& table, std::size_t line) {
    std::string_view previous;
    std::optional<std::size_t> entry;
    const auto& lines = table.Lines();
    for (std::size_t i = 0; i <= line && i < lines.size(); ++i) {
        const std::string_view quantity = LineQuantity(lines[i]);
        if (quantity != previous) {
            previous = quantity;
            entry = entry ? *entry + 1 : 0;
        }
    }
    return entry;
}

ListEdit Listed(const LineList& table, std::size_t selected) {
    ListEdit edit;
    edit.quantities = MemoToList(table);
    // The empty list is tested first, as size() - 1 would wrap around on it; a selection past the
    // end moves to the last entry.
    edit.selected = edit.quantities.empty() ? 0 : std::min(selected, edit.quantities.size() - 1);
    return edit;
}

// Blanks only: half-width spaces and the Big5 full-width space (A1 40) look like no name at all.
bool IsBlankName(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] == ' ') {
            ++i;
        } else if (i + 1 < name.size() && static_cast<unsigned char>(name[i]) == 0xA1 &&
                   name[i + 1] == 0x40) {
            i += 2;
        } else {
            // An A1 as the last byte, without its 40, also ends here and makes the name not blank.
            return false;
        }
    }
    return true;
}

UnitEdit Refused(TableRefusal refusal) {
    UnitEdit edit;
    edit.refusal = refusal;
    return edit;
}

// Insert and change: the new line goes before the row line of `at`, or in its place.
UnitEdit EditAtRowLine(LineList& table, std::string_view quantity, const UnitRow& at, const UnitRow& values,
                       TableRefusal check, bool replace) {
    // The callers compute the check on the same, still unchanged table, so once it is None the
    // FindRowLine below has a result to dereference.
    if (check != TableRefusal::None)
        return Refused(check);
    if (CheckUnitValues(values) != NameRefusal::None)
        return Refused(TableRefusal::BadText);
    const std::size_t line = *FindRowLine(table, quantity, at);
    if (replace)
        table.Replace(line, RowLine(quantity, values));
    else
        table.Insert(line, RowLine(quantity, values));
    // Read after the edit so that an inserted line is counted; the row number is relative to the
    // start of this run.
    const LineRun run = FirstRun(table, quantity);
    UnitEdit edit;
    edit.row = line - run.start;
    edit.units = run.length;
    return edit;
}

} // namespace

const UnitRow& NewUnitValues() {
    static const UnitRow values = {"", "1", "0", "9.99999E99", "0"};
    return values;
}

// Length with the cells m, 1, 0, 9.99999E99 and 0 becomes "Length,m,1,0,9.99999E99,0". Nothing is
// escaped, so a comma inside a cell would read as a separator; CheckText refuses it.
std::string RowLine(std::string_view quantity, const UnitRow& cells) {
    std::string line(quantity);
    for (const auto& cell : cells) {
        line += ',';
        line += cell;
    }
    return line;
}

std::optional<std::size_t> FindRowLine(const LineList& table, std::string_view quantity,
                                       const UnitRow& cells) {
    const std::string wanted = RowLine(quantity, cells);
    const auto& lines = table.Lines();
    // Compares text, not numbers, so a cell 1.0 does not match a stored 1. Of identical lines the
    // first is found.
    const auto found = std::find(lines.begin(), lines.end(), wanted);
    if (found == lines.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - lines.begin());
}

std::size_t UnitCount(const LineList& table, std::string_view quantity) {
    return FirstRun(table, quantity).length;
}

NameRefusal CheckText(std::string_view text) {
    for (const char c : text) {
        if (c == ',')
            return NameRefusal::Comma;
        // The cast matters where char is signed: bytes from 0x80 up, as in Big5 text, would be
        // negative and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return NameRefusal::Control;
    }
    return NameRefusal::None;
}

NameRefusal CheckUnitValues(const UnitRow& values) {
    for (const auto& value : values) {
        if (const NameRefusal refusal = CheckText(value); refusal != NameRefusal::None)
            return refusal;
    }
    return NameRefusal::None;
}

TableRefusal CheckAddUnit(const LineList& table, std::string_view quantity) {
    return UnitCount(table, quantity) >= kMaxUnits ? TableRefusal::UnitsFull : TableRefusal::None;
}

TableRefusal CheckInsertUnit(const LineList& table, std::string_view quantity, const UnitRow& at) {
    if (UnitCount(table, quantity) >= kMaxUnits)
        return TableRefusal::UnitsFull;
    return FindRowLine(table, quantity, at) ? TableRefusal::None : TableRefusal::RowLineMissing;
}

TableRefusal CheckChangeUnit(const LineList& table, std::string_view quantity, const UnitRow& at) {
    return FindRowLine(table, quantity, at) ? TableRefusal::None : TableRefusal::RowLineMissing;
}

TableRefusal CheckRemoveUnit(const LineList& table, std::string_view quantity, const UnitRow& at) {
    // A quantity exists only through its lines, so deleting the last one would delete the quantity
    // too. The rule also leaves RemoveUnit at least one unit to select.
    if (UnitCount(table, quantity) <= 1)
        return TableRefusal::LastUnit;
    return FindRowLine(table, quantity, at) ? TableRefusal::None : TableRefusal::RowLineMissing;
}

UnitEdit AddUnit(LineList& table, std::string_view quantity, const UnitRow& values) {
    if (const TableRefusal refusal = CheckAddUnit(table, quantity); refusal != TableRefusal::None)
        return Refused(refusal);
    if (CheckUnitValues(values) != NameRefusal::None)
        return Refused(TableRefusal::BadText);
    const LineRun run = FirstRun(table, quantity);
    // Inserting right after the run keeps the quantity's lines together, and the new row's number
    // is then the old length.
    table.Insert(run.start + run.length, RowLine(quantity, values));
    UnitEdit edit;
    edit.row = run.length;
    edit.units = run.length + 1;
    return edit;
}

UnitEdit InsertUnit(LineList& table, std::string_view quantity, const UnitRow& at, const UnitRow& values) {
    return EditAtRowLine(table, quantity, at, values, CheckInsertUnit(table, quantity, at), false);
}

UnitEdit ChangeUnit(LineList& table, std::string_view quantity, const UnitRow& at, const UnitRow& values) {
    return EditAtRowLine(table, quantity, at, values, CheckChangeUnit(table, quantity, at), true);
}

UnitEdit RemoveUnit(LineList& table, std::string_view quantity, const UnitRow& at, std::size_t currentRow) {
    if (const TableRefusal refusal = CheckRemoveUnit(table, quantity, at); refusal != TableRefusal::None)
        return Refused(refusal);
    table.Delete(*FindRowLine(table, quantity, at));
    UnitEdit edit;
    edit.units = UnitCount(table, quantity);
    // With three rows and row 2 selected, a removal leaves two units and moves the selection to
    // row 1.
    edit.row = std::min(currentRow, edit.units - 1);
    return edit;
}

NameRefusal CheckQuantityName(const LineList& table, std::string_view name,
                              std::optional<std::string_view> renaming) {
    if (IsBlankName(name))
        return NameRefusal::Empty;
    if (const NameRefusal refusal = CheckText(name); refusal != NameRefusal::None)
        return refusal;
    // Keeping the same name is no clash, so this comes before the search, which would find the
    // quantity's own lines.
    if (renaming && *renaming == name)
        return NameRefusal::None;
    for (const auto& line : table.Lines()) {
        if (LineQuantity(line) == name)
            return NameRefusal::InUse;
    }
    return NameRefusal::None;
}

TableRefusal CheckRemoveQuantity(const LineList& table, std::string_view quantity) {
    // Leading lines of the empty quantity are never listed, so count what would still be listed.
    LineList rest;
    for (const auto& line : table.Lines()) {
        if (LineQuantity(line) != quantity)
            rest.Append(line);
    }
    // Removing a quantity can also make a later run of the empty quantity the leading one, which
    // is then not listed; trying the removal on a copy covers that.
    return MemoToList(rest).empty() ? TableRefusal::LastQuantity : TableRefusal::None;
}

ListEdit AddQuantity(LineList& table, std::string_view name, const UnitRow& values) {
    return InsertQuantity(table, name, std::nullopt, values);
}

ListEdit InsertQuantity(LineList& table, std::string_view name, std::optional<std::string_view> before,
                        const UnitRow& values) {
    ListEdit refused;
    refused.name = CheckQuantityName(table, name);
    if (refused.name == NameRefusal::None && CheckUnitValues(values) != NameRefusal::None)
        refused.refusal = TableRefusal::BadText;
    if (refused.name != NameRefusal::None || refused.refusal != TableRefusal::None) {
        // The table is untouched here, but the result still carries its current quantity list.
        refused.quantities = MemoToList(table);
        return refused;
    }
    std::size_t line = table.Count();
    if (before) {
        const auto& lines = table.Lines();
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return LineQuantity(l) == *before; });
        // When no line has that quantity, found is the end and the new line is appended. Otherwise
        // it goes before the first such line, so it does not split that run.
        line = static_cast<std::size_t>(found - lines.begin());
    }
    table.Insert(line, RowLine(name, values));
    // Looked up after the insertion, so the new quantity itself ends up selected.
    return Listed(table, EntryOfLine(table, line).value_or(0));
}

ListEdit RenameQuantity(LineList& table, std::string_view quantity, std::string_view name,
                        std::size_t selected) {
    ListEdit edit;
    edit.name = CheckQuantityName(table, name, quantity);
    if (edit.name != NameRefusal::None || name == quantity) {
        edit.quantities = MemoToList(table);
        edit.selected = selected;
        return edit;
    }
    const std::string prefix = std::string(name) + ',';
    // Renames the quantity's lines in later runs too, not just in the first.
    for (std::size_t i = 0; i < table.Count(); ++i) {
        const std::string& line = table.Line(i);
        if (LineQuantity(line) == quantity)
            table.Replace(i, prefix + std::string(AfterQuantity(line)));
    }
    edit = Listed(table, selected);
    // A renamed leading run of the empty quantity becomes listed and shifts the entries. (A quantity
    // without lines renames nothing and keeps the selection.)
    if (edit.selected >= edit.quantities.size() || edit.quantities[edit.selected] != name) {
        const auto found = std::find(edit.quantities.begin(), edit.quantities.end(), name);
        if (found != edit.quantities.end())
            edit.selected = static_cast<std::size_t>(found - edit.quantities.begin());
    }
    return edit;
}

ListEdit RemoveQuantity(LineList& table, std::string_view quantity) {
    if (const TableRefusal refusal = CheckRemoveQuantity(table, quantity); refusal != TableRefusal::None) {
        ListEdit edit = Listed(table, 0);
        edit.refusal = refusal;
        return edit;
    }
    // Goes from the end because each deletion moves the later lines down one index; going forward
    // would skip the line after a deleted one. With no lines the loop does not start.
    for (std::size_t i = table.Count(); i-- > 0;) {
        if (LineQuantity(table.Line(i)) == quantity)
            table.Delete(i);
    }
    return Listed(table, 0);
}

ListEdit LoadDefaults(LineList& table, const LineList& defaults) {
    // Replaces the whole table without a check, so earlier edits are gone.
    table.SetText(defaults.Text());
    return Listed(table, 0);
}

} // namespace tavrin
