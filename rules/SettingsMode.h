#pragma once

#include "core/Conversion.h"
#include "core/TableOps.h"
#include "core/UnitTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Settings mode: the quantity list, the current quantity and the unit grid kept in step with the
// working table, and the operations on them with their refusals, questions and messages. The rules
// ask through the Dialogs and UnitQuery ports and tell the face what to show through SettingsView.
namespace tavrin::rules {

class Dialogs;
class TableDocument;
class TextCodec;
class UnitQuery;

class SettingsView {
public:
    virtual ~SettingsView() = default;
    // The quantity list shows `entries` (Big5) with `selected` selected (nothing when there is none).
    virtual void ShowQuantities(const std::vector<std::string>& entries, std::size_t selected) = 0;
    // The label over the list names the current quantity (Big5).
    virtual void ShowCurrentQuantity(const std::string& quantity) = 0;
    // The grid shows SettingsMode's rows (RowCount, Row), with `current` the current row (the last one
    // when beyond).
    virtual void ShowUnits(std::size_t current) = 0;
    // The list's selected entry and the grid's current row, as the user left them.
    virtual std::optional<std::size_t> SelectedQuantity() const = 0;
    virtual std::optional<std::size_t> CurrentRow() const = 0;
    virtual void FocusGrid() = 0;
    virtual void FocusList() = 0;
    // Settings mode ends: OK or cancel. `changed` when OK has written a changed table.
    virtual void Leave(bool changed) = 0;
};

// The modifiers held with a key that goes down.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool mouseButton = false;
};
// "Ctrl" in a shortcut means Ctrl and nothing else: no other modifier and no mouse button held.
bool ExactlyCtrl(const Modifiers& modifiers);

enum class SettingsKey { Enter, Insert, Delete, Other };

class SettingsMode final {
public:
    SettingsMode(TableDocument& table, const TextCodec& codec, Dialogs& dialogs, SettingsView& view);

    // The unit editor; without one, every unit query is a refusal.
    void SetUnitQuery(UnitQuery* query) { m_unitQuery = query; }

    // Entering: the views are rebuilt from the working table with its first quantity current, and the
    // working table is saved. The face then shows the panel and gives the grid the focus. An error ends
    // it in the error box: false, and the face stays with its pages.
    [[nodiscard]] bool Enter();
    // The handlers of the panel's controls; a shortcut key or a double-click runs the same one.
    void SButtonSureClick(); // OK: a changed table is written and settings mode left; a write error stays
    void SButtonAbrtClick(); // cancel: the working table is the saved copy again; settings mode is left
    void SButtonDefClick();  // load the default table
    void ListBox1Click();    // the list's selection changed: its entry becomes the current quantity
    void SButtonAdClick();   // add units, one after the other, until refused or the quantity is full
    void SButtonIsClick();   // insert a unit at the grid's current row
    void SButtonChClick();   // change the unit at the current row
    void SButtonDlClick();   // remove the unit at the current row
    void SButtonQAClick();   // add a quantity, with its first unit, at the end
    void SButtonQIClick();   // insert a quantity before the selected one
    void SButtonQCClick();   // rename the selected quantity
    void SButtonQDClick();   // remove the current quantity

    // A key going down in the grid or the list: Enter with exactly Ctrl adds, any other Enter changes,
    // Insert inserts, Delete removes. True when the key was one of these shortcuts.
    bool StringGrid1KeyDown(SettingsKey key, const Modifiers& modifiers);
    bool ListBox1KeyDown(SettingsKey key, const Modifiers& modifiers);

    const std::vector<std::string>& Quantities() const { return m_quantities; }
    const std::string& Current() const { return m_current; }
    // The grid's rows: each unit's five cells, Big5, split from its table line when asked for.
    std::size_t RowCount() const { return m_lines.size(); }
    UnitRow Row(std::size_t row) const;

private:
    // What Enter (exactly Ctrl: add, otherwise change), Insert and Delete do in the grid or the list.
    struct KeyOperations {
        void (SettingsMode::*add)();
        void (SettingsMode::*change)();
        void (SettingsMode::*insert)();
        void (SettingsMode::*remove)();
    };
    bool OperationKey(SettingsKey key, const Modifiers& modifiers, const KeyOperations& operations);

    bool HaveQuantity() const { return !m_quantities.empty(); }
    // The views rebuilt from the working table after a quantity edit (or on entry).
    void ShowList(const ListEdit& edit);
    // The grid rebuilt from the working table for the current quantity, with `row` current.
    void LoadGrid(std::size_t row);
    // Runs an operation on the grid's current row: `body(row, unit at that row)`.
    template <typename Body> void AtCurrentRow(Body body);
    // Runs a handler's body; an error ends it and shows in the error box.
    template <typename Body> void Guarded(Body body);
    // Shows the message of a refusal; true when the operation must stop.
    [[nodiscard]] bool Refused(TableRefusal refusal, bool inserting = false);
    // The unit editor, until it yields texts that can be stored or is refused.
    std::optional<UnitRow> AskUnit(const std::string& title, std::string_view prompt, const UnitRow& start);
    // The text query box, until it yields a usable quantity name or is cancelled.
    std::optional<std::string> AskQuantityName(std::string_view title, const std::string& prompt,
                                               const std::string& initial,
                                               std::optional<std::string_view> renaming);
    // Adding or inserting a quantity: its name, its first unit, then the table edit.
    void NewQuantity(std::string_view title, bool inserting);
    std::string Shown(std::string_view big5) const;

    TableDocument& m_table;
    const TextCodec& m_codec;
    Dialogs& m_dialogs;
    SettingsView& m_view;
    UnitQuery* m_unitQuery = nullptr;
    std::vector<std::string> m_quantities; // the list's entries, Big5
    std::string m_current;                 // the current quantity, Big5
    // The grid shows the lines of the current quantity's first run: row r shows the run's line
    // m_lines[r]. Only the line numbers are kept, so a quantity of a million units from a hand-made
    // file costs no memory beside the table itself. Two equal lines may trade places on the screen,
    // since the table changes the first of them and the grid the row the user is on.
    LineRun m_run;
    std::vector<std::uint32_t> m_lines;
};

} // namespace tavrin::rules
