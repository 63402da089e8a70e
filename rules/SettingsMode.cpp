/*
 * Runs settings mode: clicks and keys become edits of the working table, with questions put
 * through Dialogs and the unit editor and results shown through SettingsView. Enter comes first,
 * as it fills the quantity list and takes the saved copy. Most edits follow one path: check, ask,
 * edit, look at the edit's own refusal, refresh the view. Names and rows are held as Big5 bytes
 * and converted for display. m_lines maps grid rows to lines of the current quantity's run, so the
 * grid's order can differ from the table's.
 */
#include "rules/SettingsMode.h"

#include "core/Errors.h"
#include "core/UnitTable.h"
#include "rules/Messages.h"
#include "rules/Ports.h"
#include "rules/TableDocument.h"
#include "rules/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <numeric>

namespace tavrin::rules {

bool ExactlyCtrl(const Modifiers& modifiers) {
    return modifiers.ctrl && !modifiers.shift && !modifiers.alt && !modifiers.meta && !modifiers.mouseButton;
}

SettingsMode::SettingsMode(TableDocument& table, const TextCodec& codec, Dialogs& dialogs, SettingsView& view)
    : m_table(table), m_codec(codec), m_dialogs(dialogs), m_view(view) {}

// Turns a std::exception from the body into an error box, so it does not travel on into the
// calling face. Steps finished before the throw are not rolled back here.
template <typename Body> void SettingsMode::Guarded(Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        m_dialogs.ErrorBox(ErrorText(error, m_codec));
    }
}

// Entry for the unit operations that need a row; without a quantity or a valid current row it
// silently does nothing. The row's texts are a copy made before the body runs, so they still hold
// the old values after the table is edited.
template <typename Body> void SettingsMode::AtCurrentRow(Body body) {
    const std::optional<std::size_t> row = m_view.CurrentRow();
    if (!HaveQuantity() || !row || *row >= RowCount())
        return;
    Guarded([&] { body(*row, Row(*row)); });
}

UnitRow SettingsMode::Row(std::size_t row) const {
    const LineList& table = m_table.Working();
    // A line outside the table (it changed after a cancel, unseen) shows empty cells.
    if (row >= m_lines.size() || m_run.start + m_lines[row] >= table.Count())
        return {};
    return RunToGrid(table, {m_run.start + m_lines[row], 1}).front();
}

std::string SettingsMode::Shown(std::string_view big5) const {
    return m_codec.FromBig5(big5);
}

// ---- Views ---------------------------------------------------------------------------------------

void SettingsMode::ShowList(const ListEdit& edit) {
    m_quantities = edit.quantities;
    m_view.ShowQuantities(m_quantities, edit.selected);
    // The name is looked up in the list just replaced. An index beyond its end makes at() throw,
    // which the callers' Guarded reports.
    m_current = HaveQuantity() ? m_quantities.at(edit.selected) : std::string();
    m_view.ShowCurrentQuantity(m_current);
    LoadGrid(0);
}

// Finds the current quantity's run again and resets the row map to table order (three lines give
// 0, 1, 2), dropping any order that an insert or change left in the grid.
void SettingsMode::LoadGrid(std::size_t row) {
    m_run = HaveQuantity() ? FirstRun(m_table.Working(), m_current) : LineRun{};
    m_lines.resize(std::min<std::size_t>(m_run.length, UINT32_MAX));
    std::iota(m_lines.begin(), m_lines.end(), 0u);
    m_view.ShowUnits(row);
}

// ---- Entering and leaving ------------------------------------------------------------------------

bool SettingsMode::Enter() {
    // Stays false when a step below throws, so the caller learns that settings mode was not
    // entered.
    bool entered = false;
    Guarded([this, &entered] {
        ShowList(ListEdit{TableRefusal::None, NameRefusal::None, MemoToList(m_table.Working()), 0});
        m_table.TakeSavedCopy();
        entered = true;
    });
    return entered;
}

void SettingsMode::SButtonSureClick() {
    Guarded([this] {
        TableDocument::StoreResult stored = TableDocument::StoreResult::Unchanged;
        try {
            stored = m_table.Store();
        } catch (const IoError& error) {
            // Settings mode stays with the edits, so OK can be pressed again or cancel used.
            m_dialogs.ErrorBox(ErrorText(error, m_codec));
            return;
        }
        if (stored == TableDocument::StoreResult::UnreadFileKept) {
            m_dialogs.ErrorBox(std::string(messages::kUnreadTableKept));
            return;
        }
        // Leave gets true only for a stored table; an unchanged one also closes settings mode, but
        // with false.
        m_view.Leave(stored == TableDocument::StoreResult::Stored);
    });
}

void SettingsMode::SButtonAbrtClick() {
    Guarded([this] {
        // Cancel runs before Leave, so if it throws, the error is shown and the view is not told
        // to leave.
        m_table.Cancel();
        m_view.Leave(false);
    });
}

void SettingsMode::SButtonDefClick() {
    Guarded([this] {
        if (m_table.AtDefaults())
            return;
        if (!m_dialogs.Confirm(std::string(messages::kLoadDefaults)))
            return;
        ShowList(m_table.LoadDefaults());
    });
}

void SettingsMode::ListBox1Click() {
    const std::optional<std::size_t> selected = m_view.SelectedQuantity();
    if (!selected || *selected >= m_quantities.size())
        return;
    Guarded([this, selected] {
        m_current = m_quantities[*selected];
        m_view.ShowCurrentQuantity(m_current);
        LoadGrid(0);
    });
}

// ---- Keys ----------------------------------------------------------------------------------------

bool SettingsMode::OperationKey(SettingsKey key, const Modifiers& modifiers,
                                const KeyOperations& operations) {
    void (SettingsMode::*operation)() = nullptr;
    switch (key) {
    case SettingsKey::Enter:
        // Only Ctrl alone means add; Shift+Enter or Ctrl+Shift+Enter means change. Insert and
        // Delete ignore the modifiers.
        operation = ExactlyCtrl(modifiers) ? operations.add : operations.change;
        break;
    case SettingsKey::Insert:
        operation = operations.insert;
        break;
    case SettingsKey::Delete:
        operation = operations.remove;
        break;
    case SettingsKey::Other:
        return false;
    }
    (this->*operation)();
    // True means the key was taken, even if the operation did nothing, as Delete does without a
    // current row.
    return true;
}

bool SettingsMode::StringGrid1KeyDown(SettingsKey key, const Modifiers& modifiers) {
    // These follow the field order of KeyOperations: add, change, insert, remove. They share one
    // type, so the compiler would not notice two of them swapped.
    return OperationKey(key, modifiers,
                        {&SettingsMode::SButtonAdClick, &SettingsMode::SButtonChClick,
                         &SettingsMode::SButtonIsClick, &SettingsMode::SButtonDlClick});
}

bool SettingsMode::ListBox1KeyDown(SettingsKey key, const Modifiers& modifiers) {
    return OperationKey(key, modifiers,
                        {&SettingsMode::SButtonQAClick, &SettingsMode::SButtonQCClick,
                         &SettingsMode::SButtonQIClick, &SettingsMode::SButtonQDClick});
}

// ---- Asking the user -----------------------------------------------------------------------------

std::optional<UnitRow> SettingsMode::AskUnit(const std::string& title, std::string_view prompt,
                                             const UnitRow& start) {
    // Without an editor the callers see the same result as a cancelled dialog and leave the table
    // alone.
    if (!m_unitQuery)
        return std::nullopt;
    UnitTexts shown;
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = Shown(start[i]);
    // The starting texts stay in shown for the comparison below, while texts takes each answer, so
    // a refused one comes back for correction.
    UnitTexts texts = shown;
    for (;;) {
        const std::optional<UnitTexts> answer = m_unitQuery->UnitDataQuery(title, std::string(prompt), texts);
        if (!answer)
            return std::nullopt;
        texts = *answer;
        UnitRow row;
        bool usable = true;
        for (std::size_t i = 0; i < texts.size() && usable; ++i) {
            // An untouched text keeps its bytes, also those that are not valid Big5.
            if (texts[i] == shown[i]) {
                row[i] = start[i];
            } else if (std::optional<std::string> bytes = m_codec.ToBig5(texts[i])) {
                row[i] = std::move(*bytes);
            } else {
                m_dialogs.Message(messages::NotBig5(i == 0 ? messages::kUnitName : messages::kUnitValues,
                                                    FirstNonBig5(m_codec, texts[i])));
                usable = false;
            }
        }
        // Checked only once all five texts are converted; after a failed conversion the row still
        // has unfilled fields.
        if (usable && CheckUnitValues(row) != NameRefusal::None) {
            m_dialogs.Message(std::string(messages::kUnitBadText));
            usable = false;
        }
        if (usable)
            return row;
    }
}

// Asks until the name passes the check or the user cancels, and returns it as Big5 bytes. The
// renaming argument carries the old name when a quantity is renamed and is empty for a new one.
std::optional<std::string> SettingsMode::AskQuantityName(std::string_view title, const std::string& prompt,
                                                         const std::string& initial,
                                                         std::optional<std::string_view> renaming) {
    std::string text = initial;
    for (;;) {
        const std::optional<std::string> answer = m_dialogs.AskText(std::string(title), prompt, text);
        if (!answer)
            return std::nullopt;
        text = *answer;
        std::optional<std::string> name = m_codec.ToBig5(text);
        if (!name) {
            m_dialogs.Message(messages::NotBig5(messages::kQuantityName, FirstNonBig5(m_codec, text)));
            continue;
        }
        // A refusal breaks out of the switch only, so the loop asks again with the rejected text
        // still in the field.
        switch (CheckQuantityName(m_table.Working(), *name, renaming)) {
        case NameRefusal::None:
            return name;
        case NameRefusal::Empty:
            m_dialogs.Message(std::string(messages::kNameEmpty));
            break;
        case NameRefusal::Comma:
            m_dialogs.Message(messages::CommaRefused(messages::kQuantityName));
            break;
        case NameRefusal::Control:
            m_dialogs.Message(messages::ControlRefused(messages::kQuantityName));
            break;
        case NameRefusal::InUse:
            m_dialogs.Message(messages::NameInUse(text));
            break;
        }
    }
}

// Shows the message for a refusal and returns true, telling the caller to stop. Callers use it on
// the check made before asking the user and again on the edit's result. The inserting flag matters
// only for UnitsFull, which has two wordings.
bool SettingsMode::Refused(TableRefusal refusal, bool inserting) {
    std::string_view message;
    switch (refusal) {
    case TableRefusal::None:
        return false;
    case TableRefusal::UnitsFull:
        message = inserting ? messages::kInsertFull : messages::kAddFull;
        break;
    case TableRefusal::LastUnit:
        message = messages::kLastUnit;
        break;
    case TableRefusal::LastQuantity:
        message = messages::kLastQuantity;
        break;
    case TableRefusal::RowLineMissing:
        message = messages::kRowLineMissing;
        break;
    case TableRefusal::BadText:
        message = messages::kUnitBadText;
        break;
    }
    m_dialogs.Message(std::string(message));
    return true;
}

// ---- Unit operations -----------------------------------------------------------------------------

void SettingsMode::SButtonAdClick() {
    if (!HaveQuantity())
        return;
    Guarded([this] {
        const std::string title = messages::AddUnitTitle(Shown(m_current));
        // Keeps adding units until the user cancels, the table refuses or the quantity is full.
        // Each round checks before opening the editor, so nobody fills in a unit that is bound to
        // be refused. The full() test below ends the loop without another message.
        for (;;) {
            if (Refused(CheckAddUnit(m_table.Working(), m_current)))
                return;
            const std::optional<UnitRow> values = AskUnit(title, messages::kUnitPrompt, NewUnitValues());
            if (!values)
                return;
            const UnitEdit edit = tavrin::AddUnit(m_table.Working(), m_current, *values);
            if (Refused(edit.refusal))
                return;
            LoadGrid(edit.row);
            if (edit.full())
                return;
        }
    });
}

void SettingsMode::SButtonIsClick() {
    AtCurrentRow([this](std::size_t row, const UnitRow& at) {
        if (Refused(CheckInsertUnit(m_table.Working(), m_current, at), true))
            return;
        const std::optional<UnitRow> values =
            AskUnit(messages::InsertUnitTitle(Shown(m_current)), messages::kUnitPrompt, NewUnitValues());
        if (!values)
            return;
        const UnitEdit edit = tavrin::InsertUnit(m_table.Working(), m_current, at, *values);
        if (Refused(edit.refusal, true))
            return;
        // The table inserts before the first line equal to the row; with two equal rows that is
        // not this one, and the grid still shows the new unit where the user asked for it.
        for (std::uint32_t& shown : m_lines) {
            // Lines at or after the new one have moved down by one. Say rows 0 and 2 are equal and
            // the user is on row 2: the table inserts at 0, the map 0, 1, 2 becomes 1, 2, 3, and
            // placing 0 at row 2 gives 1, 2, 0, 3.
            if (shown >= edit.row)
                ++shown;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(row),
                       static_cast<std::uint32_t>(edit.row));
        // The length is adjusted by hand because LoadGrid would put the grid back in table order.
        ++m_run.length;
        m_view.ShowUnits(row);
    });
}

void SettingsMode::SButtonChClick() {
    AtCurrentRow([this](std::size_t row, const UnitRow& at) {
        if (Refused(CheckChangeUnit(m_table.Working(), m_current, at)))
            return;
        const std::optional<UnitRow> values =
            AskUnit(messages::ChangeUnitTitle(Shown(m_current), Shown(at[0])), messages::kChangePrompt, at);
        if (!values)
            return;
        const UnitEdit edit = tavrin::ChangeUnit(m_table.Working(), m_current, at, *values);
        if (Refused(edit.refusal))
            return;
        // As for inserting: the table changes the first equal line, and the grid shows it at the
        // current row (the row that showed that line shows the current row's, the same text).
        const auto shown = std::find(m_lines.begin(), m_lines.end(), edit.row);
        if (shown != m_lines.end())
            std::iter_swap(shown, m_lines.begin() + static_cast<std::ptrdiff_t>(row));
        m_view.ShowUnits(row);
    });
}

void SettingsMode::SButtonDlClick() {
    AtCurrentRow([this](std::size_t row, const UnitRow& at) {
        if (Refused(CheckRemoveUnit(m_table.Working(), m_current, at)))
            return;
        if (!m_dialogs.Confirm(messages::RemoveUnitQuestion(Shown(m_current), Shown(at[0]))))
            return;
        const UnitEdit edit = tavrin::RemoveUnit(m_table.Working(), m_current, at, row);
        if (Refused(edit.refusal))
            return;
        // The map still counts the removed line, so it is rebuilt from the table.
        LoadGrid(edit.row);
    });
}

// ---- Quantity operations -------------------------------------------------------------------------

void SettingsMode::NewQuantity(std::string_view title, bool inserting) {
    // A new quantity comes with its first unit, so name and unit are both asked for before the
    // table is touched; cancelling either leaves it as it was.
    Guarded([&] {
        const std::optional<std::string> name =
            AskQuantityName(title, std::string(messages::kNamePrompt), {}, std::nullopt);
        if (!name)
            return;
        const std::optional<UnitRow> values =
            AskUnit(messages::NewQuantityUnitTitle(Shown(*name)), messages::kUnitPrompt, NewUnitValues());
        if (!values)
            return;
        ListEdit edit;
        if (inserting) {
            // Stays empty when no listed quantity is selected. Otherwise it views an element of
            // m_quantities, valid until ShowList replaces that list.
            std::optional<std::string_view> before;
            const std::optional<std::size_t> selected = m_view.SelectedQuantity();
            if (selected && *selected < m_quantities.size())
                before = m_quantities[*selected];
            edit = tavrin::InsertQuantity(m_table.Working(), *name, before, *values);
        } else {
            edit = tavrin::AddQuantity(m_table.Working(), *name, *values);
        }
        if (edit.name != NameRefusal::None || edit.refusal != TableRefusal::None)
            return; // checked above; the table is untouched
        ShowList(edit);
        m_view.FocusGrid();
    });
}

void SettingsMode::SButtonQAClick() {
    NewQuantity(messages::kAddQuantityTitle, false);
}

void SettingsMode::SButtonQIClick() {
    NewQuantity(messages::kInsertQuantityTitle, true);
}

void SettingsMode::SButtonQCClick() {
    const std::optional<std::size_t> selected = m_view.SelectedQuantity();
    if (!selected || *selected >= m_quantities.size())
        return;
    Guarded([this, selected] {
        const std::string old = m_quantities[*selected];
        const std::string oldText = Shown(old);
        // The old name goes in as display text for the prompt and the field, and as Big5 bytes for
        // the check.
        const std::optional<std::string> name = AskQuantityName(
            messages::kRenameQuantityTitle, messages::RenameQuantityPrompt(oldText), oldText, old);
        if (!name)
            return;
        const ListEdit edit = tavrin::RenameQuantity(m_table.Working(), old, *name, *selected);
        if (edit.name != NameRefusal::None)
            return;
        // Read before ShowList, which reloads the grid at row 0 and would lose the user's place.
        const std::optional<std::size_t> row = m_view.CurrentRow();
        ShowList(edit);
        // The rows are the same units under their new name; keep the one the user was on.
        if (row)
            LoadGrid(*row);
        m_view.FocusList();
    });
}

void SettingsMode::SButtonQDClick() {
    if (!HaveQuantity())
        return;
    Guarded([this] {
        if (Refused(CheckRemoveQuantity(m_table.Working(), m_current)))
            return;
        if (!m_dialogs.Confirm(messages::RemoveQuantityQuestion(Shown(m_current))))
            return;
        const ListEdit edit = tavrin::RemoveQuantity(m_table.Working(), m_current);
        if (Refused(edit.refusal))
            return;
        // Until this call m_current still names the removed quantity; ShowList sets it to the one
        // the edit selects.
        ShowList(edit);
        m_view.FocusGrid();
    });
}

} // namespace tavrin::rules
