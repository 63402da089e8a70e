#pragma once

#include "core/UnitFile.h"
#include "rules/ConversionPages.h"
#include "rules/TableDocument.h"

#include <QWidget>

#include <array>
#include <string>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavrin::rules {
class Dialogs;
class UnitQuery;
} // namespace tavrin::rules

namespace tavrin::ui {

class EntryField;
class PageControl;
class SettingsPanel;
class TForm4;

// The main window: a toolbar over one conversion page per quantity, and the settings face. It draws
// and reads keys; what the pages and fields do is the conversion rules'. Its boxes and beeps, and
// those of its settings face, go to `dialogs`, which must outlive it.
class TForm1 final : public QWidget, private rules::ConversionView {
    Q_OBJECT
public:
    // Loads the table from `unitFile` at once; settings mode saves it there.
    explicit TForm1(rules::Dialogs& dialogs, std::string unitFile = kUnitFileName, QWidget* parent = nullptr);
    ~TForm1() override;

    // The windows this one opens, made after it: the unit editor that settings mode asks for a unit's
    // values, and the help and About window. Until they are given, what would open them does nothing.
    void SetUnitEditor(rules::UnitQuery& unitEditor);
    void SetHelpWindow(TForm4& helpWindow);

    // The unit table (working, default and saved copies), shared with the settings face.
    rules::TableDocument& Table() { return m_table; }
    // The pages and what each remembers.
    rules::ConversionPages& Conversion() { return m_conversion; }

    // The page-change step for the active page. `requester` is this window (start-up, after a
    // rebuild: no focus change) or the page control (a user's change: the field takes the focus).
    // Throws the table's errors; PageChangeEnabled is on again in every case.
    void PageControl1Change(QObject* requester);
    bool PageChangeEnabled() const { return m_conversion.PageChangeEnabled(); }

    void ButtonSetClick();
    // Settings mode ended; the pages are rebuilt when the table was changed.
    void LeaveSettings(bool tableChanged);
    void ButtonAbtClick();
    void SButtonHelpClick();
    // The calculator button of the toolbar or of the settings panel, told apart by its name.
    void ButtonCaClick(QObject* sender);
    void ButtonEndClick();

    // Handlers shared by the 20 entry fields; the field's number comes from its name.
    void EditEnter(QObject* sender);
    void EditKeyDown(QObject* sender, int key);
    void EditKeyUp(QObject* sender, int key);
    void EditEnd(QObject* sender);

    EntryField* FEdit(int n) const;
    QLabel* FLabel(int n) const;

    static constexpr int kPairs = rules::ConversionPages::kPairs;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the conversion rules have the window show.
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

    void FormCreate();
    void createToolbar();
    void createPages();
    void createPairs();
    void placePair(int n);
    void focusFirstField();
    void showError(const std::exception& error);

    SettingsPanel* Panel1 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* PanelTmp = nullptr;
    PageControl* PageControl1 = nullptr;
    QPushButton* ButtonSet = nullptr;
    QPushButton* ButtonCa1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* ButtonEnd = nullptr;
    std::array<QLabel*, kPairs> m_labels{};
    std::array<EntryField*, kPairs> m_edits{};
    TForm4* m_helpWindow = nullptr;

    rules::TableDocument m_table;
    rules::Dialogs& m_dialogs;
    rules::ConversionPages m_conversion;
    bool m_shownOnce = false;
};

} // namespace tavrin::ui
