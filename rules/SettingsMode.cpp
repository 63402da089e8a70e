#include "rules/SettingsMode.h"

#include "core/Errors.h"
#include "core/UnitTable.h"
#include "rules/Messages.h"
#include "rules/Ports.h"
#include "rules/TableDocument.h"
#include "rules/TextCodec.h"

#include <exception>

namespace tavrin::rules {

bool ExactlyCtrl(const Modifiers& modifiers) {
    return modifiers.ctrl && !modifiers.shift && !modifiers.alt && !modifiers.meta && !modifiers.mouseButton;
}

SettingsMode::SettingsMode(TableDocument& table, const TextCodec& codec, Dialogs& dialogs, SettingsView& view)
    : m_table(table), m_codec(codec), m_dialogs(dialogs), m_view(view) {}

template <typename Body> void SettingsMode::Guarded(Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        m_dialogs.ErrorBox(ErrorText(error, m_codec));
    }
}

template <typename Body> void SettingsMode::AtCurrentRow(Body body) {
    const std::optional<std::size_t> row = m_view.CurrentRow();
    if (!HaveQuantity() || !row || *row >= m_rows.size())
        return;
    Guarded([&] { body(*row, UnitRow(m_rows[*row])); });
}

std::string SettingsMode::Shown(std::string_view big5) const {
    return m_codec.FromBig5(big5);
}

// ---- Views ---------------------------------------------------------------------------------------

void SettingsMode::ShowList(const ListEdit& edit) {
    m_quantities = edit.quantities;
    m_view.ShowQuantities(m_quantities, edit.selected);
    m_current = HaveQuantity() ? m_quantities.at(edit.selected) : std::string();
    m_view.ShowCurrentQuantity(m_current);
    LoadGrid(0);
}

void SettingsMode::LoadGrid(std::size_t row) {
    m_rows = HaveQuantity() ? MemoToGrid(m_table.Working(), m_current) : std::vector<UnitRow>{};
    m_view.ShowUnits(row);
}

// ---- Entering and leaving ------------------------------------------------------------------------

void SettingsMode::Enter() {
    ShowList(ListEdit{TableRefusal::None, NameRefusal::None, MemoToList(m_table.Working()), 0});
    m_table.TakeSavedCopy();
}

void SettingsMode::Ok() {
    Guarded([this] {
        bool stored = false;
        try {
            stored = m_table.Store();
        } catch (const IoError& error) {
            // Settings mode stays with the edits, so OK can be pressed again or cancel used.
            m_dialogs.ErrorBox(ErrorText(error, m_codec));
            return;
        }
        m_view.Leave(stored);
    });
}

void SettingsMode::Cancel() {
    Guarded([this] {
        m_table.Cancel();
        m_view.Leave(false);
    });
}

void SettingsMode::LoadDefaults() {
    Guarded([this] {
        if (m_table.AtDefaults())
            return;
        if (!m_dialogs.Confirm(std::string(messages::kLoadDefaults)))
            return;
        ShowList(m_table.LoadDefaults());
    });
}

void SettingsMode::SelectQuantity() {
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

bool SettingsMode::GridKeyDown(SettingsKey key, const Modifiers& modifiers) {
    switch (key) {
    case SettingsKey::Enter:
        ExactlyCtrl(modifiers) ? AddUnits() : ChangeUnit();
        return true;
    case SettingsKey::Insert:
        InsertUnit();
        return true;
    case SettingsKey::Delete:
        RemoveUnit();
        return true;
    case SettingsKey::Other:
        break;
    }
    return false;
}

bool SettingsMode::ListKeyDown(SettingsKey key, const Modifiers& modifiers) {
    switch (key) {
    case SettingsKey::Enter:
        ExactlyCtrl(modifiers) ? AddQuantity() : RenameQuantity();
        return true;
    case SettingsKey::Insert:
        InsertQuantity();
        return true;
    case SettingsKey::Delete:
        RemoveQuantity();
        return true;
    case SettingsKey::Other:
        break;
    }
    return false;
}

// ---- Asking the user -----------------------------------------------------------------------------

std::optional<UnitRow> SettingsMode::AskUnit(const std::string& title, std::string_view prompt,
                                             const UnitRow& start) {
    if (!m_unitQuery)
        return std::nullopt;
    UnitTexts shown;
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = Shown(start[i]);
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
        if (usable && CheckUnitValues(row) != NameRefusal::None) {
            m_dialogs.Message(std::string(messages::kUnitBadText));
            usable = false;
        }
        if (usable)
            return row;
    }
}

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

void SettingsMode::AddUnits() {
    if (!HaveQuantity())
        return;
    Guarded([this] {
        const std::string title = messages::AddUnitTitle(Shown(m_current));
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

void SettingsMode::InsertUnit() {
    AtCurrentRow([this](std::size_t row, const UnitRow& at) {
        if (Refused(CheckInsertUnit(m_table.Working(), m_current, at), true))
            return;
        const std::optional<UnitRow> values =
            AskUnit(messages::InsertUnitTitle(Shown(m_current)), messages::kUnitPrompt, NewUnitValues());
        if (!values || Refused(tavrin::InsertUnit(m_table.Working(), m_current, at, *values).refusal, true))
            return;
        // The table inserts before the first line equal to the row; with two equal rows that is
        // not this one, and the grid still shows the new unit where the user asked for it.
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row), *values);
        m_view.ShowUnits(row);
    });
}

void SettingsMode::ChangeUnit() {
    AtCurrentRow([this](std::size_t row, const UnitRow& at) {
        if (Refused(CheckChangeUnit(m_table.Working(), m_current, at)))
            return;
        const std::optional<UnitRow> values =
            AskUnit(messages::ChangeUnitTitle(Shown(m_current), Shown(at[0])), messages::kChangePrompt, at);
        if (!values || Refused(tavrin::ChangeUnit(m_table.Working(), m_current, at, *values).refusal))
            return;
        // As for inserting: the table changes the first equal line, the grid the current row.
        m_rows[row] = *values;
        m_view.ShowUnits(row);
    });
}

void SettingsMode::RemoveUnit() {
    AtCurrentRow([this](std::size_t row, const UnitRow& at) {
        if (Refused(CheckRemoveUnit(m_table.Working(), m_current, at)))
            return;
        if (!m_dialogs.Confirm(messages::RemoveUnitQuestion(Shown(m_current), Shown(at[0]))))
            return;
        const UnitEdit edit = tavrin::RemoveUnit(m_table.Working(), m_current, at, row);
        if (Refused(edit.refusal))
            return;
        LoadGrid(edit.row);
    });
}

// ---- Quantity operations -------------------------------------------------------------------------

void SettingsMode::NewQuantity(std::string_view title, bool inserting) {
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

void SettingsMode::AddQuantity() {
    NewQuantity(messages::kAddQuantityTitle, false);
}

void SettingsMode::InsertQuantity() {
    NewQuantity(messages::kInsertQuantityTitle, true);
}

void SettingsMode::RenameQuantity() {
    const std::optional<std::size_t> selected = m_view.SelectedQuantity();
    if (!selected || *selected >= m_quantities.size())
        return;
    Guarded([this, selected] {
        const std::string old = m_quantities[*selected];
        const std::string oldText = Shown(old);
        const std::optional<std::string> name = AskQuantityName(
            messages::kRenameQuantityTitle, messages::RenameQuantityPrompt(oldText), oldText, old);
        if (!name)
            return;
        const ListEdit edit = tavrin::RenameQuantity(m_table.Working(), old, *name, *selected);
        if (edit.name != NameRefusal::None)
            return;
        const std::optional<std::size_t> row = m_view.CurrentRow();
        ShowList(edit);
        // The rows are the same units under their new name; keep the one the user was on.
        if (row)
            LoadGrid(*row);
        m_view.FocusList();
    });
}

void SettingsMode::RemoveQuantity() {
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
        ShowList(edit);
        m_view.FocusGrid();
    });
}

} // namespace tavrin::rules
