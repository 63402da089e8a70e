#pragma once

#include "core/LineList.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QToolButton;
class SettingsPanel;
class TForm3;
class TForm4;

namespace tavrin::ui {
class EntryField;
class PageControl;
} // namespace tavrin::ui

// The main window: a toolbar over one conversion page per quantity, and the settings face.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Working table, default table and the copy saved on entering settings mode.
    tavrin::LineList Memo1, Memo2, Memo3;

    // Off while the pages are rebuilt and while the page-change step runs.
    bool PageChangeEnabled = false;
    // Unit.Txt could not be loaded at start-up: its content is unknown, so OK must not write over it.
    bool TableLoadFailed = false;

    // Rebuilds the pages from the quantity list; the first page is then active and holds no pair.
    // Throws the table's errors; PageChangeEnabled is on again in every case.
    void ListToPage();
    // The page-change step for the active page. `requester` is this window (start-up, after a
    // rebuild: no focus change) or the page control (a user's change: the field takes the focus).
    // Throws the table's errors; PageChangeEnabled is on again in every case.
    void PageControl1Change(QObject* requester);

    void ButtonSetClick();
    void LeaveSettings(bool tableChanged);
    void ButtonAbtClick();
    void SButtonHelpClick();
    void ButtonCaClick(QObject* sender);
    void ButtonEndClick();

    // Handlers shared by the 20 entry fields; the field's number comes from its name.
    void EditEnter(QObject* sender);
    void EditKeyDown(QObject* sender);
    void EditKeyUp(QObject* sender);
    void EditEnd(QObject* sender);

    // The decimal symbol in force.
    char Decimal() const { return m_decimal; }

    tavrin::ui::EntryField* FEdit(int n) const;
    QLabel* FLabel(int n) const;

    SettingsPanel* Panel1 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;

    QWidget* Panel4 = nullptr;
    QWidget* PanelTmp = nullptr;
    tavrin::ui::PageControl* PageControl1 = nullptr;
    QPushButton* ButtonSet = nullptr;
    QPushButton* ButtonCa1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* ButtonEnd = nullptr;

    static constexpr int kPairs = 20;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void createToolbar();
    void createPages();
    void createPairs();
    void placePair(int n);
    bool onActivePage(int n) const;
    void keyReleaseStep(tavrin::ui::EntryField* field, int n);
    void focusFirstField();
    void showError(const std::exception& error);

    std::array<QLabel*, kPairs> m_labels{};
    std::array<tavrin::ui::EntryField*, kPairs> m_edits{};
    char m_decimal = '.';
    bool m_activatedOnce = false;
    bool m_shownOnce = false;
};
