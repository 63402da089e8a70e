#pragma once

#include "rules/SettingsMode.h"
#include "win32/Ui.h"

#include <windows.h>

#include <array>
#include <optional>
#include <utility>

// Settings mode's face on the main window: the quantity list, the unit grid and the buttons of the
// operations, all decided by the shared settings rules.
namespace tavrin::win32 {

class MainWindow;

class SettingsPanel final : public rules::SettingsView {
public:
    SettingsPanel(MainWindow& window, rules::TableDocument& table, const rules::TextCodec& codec,
                  rules::Dialogs& dialogs);
    void SetUnitQuery(rules::UnitQuery* query) { m_settings.SetUnitQuery(query); }

    void CreateControls(HWND main, Layout& layout);
    HWND Panel() const { return Panel1; }
    HWND Grid() const { return StringGrid1; }
    // The grid's columns fit its width (no horizontal scroll bar), for the current dpi.
    void FitColumns(UINT dpi);

    // Entering settings mode (the toolbar's settings button).
    void ButtonSetClick();
    // The main window hands over its controls' commands and notifications; true when one was ours.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    bool OnNotify(const NMHDR& header, LRESULT& result);
    // Posted to the main window when a click below the rows took the grid's current row away.
    static constexpr UINT kReselectRow = WM_APP + 1;
    void SelectRow(std::size_t row);

    // SettingsView
    void ShowQuantities(const std::vector<std::string>& entries, std::size_t selected) override;
    void ShowCurrentQuantity(const std::string& quantity) override;
    void ShowUnits(std::size_t current) override;
    std::optional<std::size_t> SelectedQuantity() const override;
    std::optional<std::size_t> CurrentRow() const override;
    void FocusGrid() override;
    void FocusList() override;
    void Leave(bool changed) override;

private:
    // The whole text of a cell that the grid cuts, over the cell while the mouse rests on it.
    void ShowCellTip(POINT at);
    void HideCellTip();
    static LRESULT CALLBACK KeysProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR reference);

    MainWindow& m_window;
    const rules::TextCodec& m_codec;
    rules::SettingsMode m_settings;
    HWND Panel1 = nullptr, Panel2 = nullptr, Panel3 = nullptr;
    HWND SButtonDef = nullptr, SButtonHelp = nullptr, ButtonCa = nullptr, SButtonSure = nullptr,
         SButtonAbrt = nullptr;
    HWND SButtonQA = nullptr, SButtonQI = nullptr, SButtonQC = nullptr, SButtonQD = nullptr;
    HWND SButtonAd = nullptr, SButtonDl = nullptr, SButtonIs = nullptr, SButtonCh = nullptr;
    HWND LabelQt = nullptr, ListBox1 = nullptr, StringGrid1 = nullptr;
    bool m_reselecting = false;
    HWND m_cellTip = nullptr;
    std::optional<std::pair<int, int>> m_tipCell; // row and column the tip shows
};

} // namespace tavrin::win32
