#pragma once

#include "rules/ConversionPages.h"
#include "win32/Field.h"
#include "win32/SettingsPanel.h"
#include "win32/TopWindow.h"

#include <array>
#include <exception>
#include <vector>

namespace tavrin::rules {
class TableDocument;
}

// The main window "TForm1": the toolbar, one page per quantity with the one set of 20 label/entry
// pairs that moves to the active page, and settings mode. What happens is the shared rules' call.
namespace tavrin::win32 {

class HelpForm;

class MainWindow final : public TopWindow, public rules::ConversionView, private FieldEvents {
public:
    MainWindow(rules::TableDocument& table, const rules::TextCodec& codec, rules::Dialogs& dialogs,
               HelpForm& help);

    // FormCreate: the window (hidden), its controls, the table read or written, the pages built.
    void CreateWindows();
    void SetUnitQuery(rules::UnitQuery* query) { m_settings.SetUnitQuery(query); }
    void SetDecimal(char decimal) { m_pages.SetDecimal(decimal); }
    char Decimal() const { return m_pages.Decimal(); }
    // Ctrl+Tab and Ctrl+Shift+Tab change the page from anywhere in the window.
    bool PageKey(const MSG& message);
    // Every key press of the window, before the dialog manager acts on it (a Tab moves the focus
    // before any field sees it), so a release in a field is matched with its press.
    void KeyWentDown(const MSG& message);

    // For the settings panel.
    void ShowConversion(bool shown);
    void SettingsLeft(bool changed);
    void ShowHelp(bool settings);
    void ButtonCaClick(bool settings);
    void ShowError(const std::exception& error);

    // ConversionView
    void ClearPages() override;
    void AddPage(const std::string& quantity, std::size_t units) override;
    std::optional<std::size_t> ActivePage() const override;
    void SetActivePage(std::size_t index) override;
    void PlacePair(int n, const std::string& unit, bool clear) override;
    std::string Text(int n) const override;
    int Caret(int n) const override;
    void SetText(int n, const std::string& text) override;
    void ShowConverted(int n, const std::string& text) override;
    void FallBack(int n, const std::string& text, int caret) override;
    void Focus(int n) override;
    void ShowEntered(int n, bool entered) override;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDpiChanged() override;
    void CreateToolbar();
    void CreatePairs();
    // The pages over the tab control's display area, which grows with the rows of tabs.
    void PlacePages();
    RECT PageArea() const;
    void PlacePage(std::size_t index, const RECT& area, UINT dpi);
    // Tabs in as many rows as leave the pairs room, else in one row that scrolls; `again` first
    // tries rows anew (after the pages were discarded, or the dpi changed).
    void FitTabRows(bool again);
    void ShowPage(std::optional<std::size_t> index);
    void ChangePage(int step);
    void UpdatePageNote();
    HWND Edit(int n) const { return m_edits.at(static_cast<std::size_t>(n - 1)); }
    HWND Label(int n) const { return m_labels.at(static_cast<std::size_t>(n - 1)); }
    int FieldOf(HWND window) const;

    void FieldEntered(int n) override;
    void FieldLeft(int n) override;
    void FieldKeyDown(int n, WPARAM key) override;
    void FieldKeyUp(int n, WPARAM key) override;
    void FieldInserting(int n) override;
    void FieldTextArrived(int n) override;

    rules::TableDocument& m_table;
    HelpForm& m_help;
    rules::ConversionPages m_pages;
    SettingsPanel m_settings;

    HWND Panel4 = nullptr, ButtonSet = nullptr, ButtonCa1 = nullptr, SpeedButton2 = nullptr,
         ButtonEnd = nullptr;
    HWND PageControl1 = nullptr, PanelTmp = nullptr, m_pageNote = nullptr;
    std::vector<HWND> m_pageWindows;
    std::vector<HWND> m_moreUnits; // a note per page, or null
    RECT m_pagesPlacedAt{};        // where every page stands; a new tab row moves them all
    std::array<HWND, rules::ConversionPages::kPairs> m_labels{}, m_edits{};
    std::array<bool, rules::ConversionPages::kPairs> m_entered{};
};

} // namespace tavrin::win32
