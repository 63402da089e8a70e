#pragma once

#include "rules/Forms.h"
#include "rules/SettingsMode.h"

#include <QString>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace tavrin::rules {
class Dialogs;
class TableDocument;
class UnitQuery;
} // namespace tavrin::rules

namespace tavrin::ui {

class UnitGrid;

// The main window's settings face (`Panel1`): quantity list, unit grid and the buttons of the table
// operations. It draws and reads keys; the operations, their questions and refusals are the settings
// rules', and the table is the one the whole window shares, as are the boxes. It reports what its
// owner must do through its signals.
class SettingsPanel final : public QWidget, private rules::SettingsView {
    Q_OBJECT
public:
    SettingsPanel(rules::TableDocument& table, rules::Dialogs& dialogs, QWidget* parent = nullptr);

    // The dialog that asks for a unit's five values; without one, adding and changing units asks nothing.
    void SetUnitEditor(rules::UnitQuery* unitEditor);

    // The panel's part of entering settings mode: the views rebuilt from the working table, the table
    // saved, the panel shown and the unit grid focused. False when an error (in the error box) kept
    // settings mode closed.
    bool Enter();
    void FocusGrid() override;

    // The hint of a picture button: base text and key reminder, with "\r\n" line breaks.
    static QString Hint(const QWidget* button);

Q_SIGNALS:
    // OK or cancel ended settings mode; `tableChanged` when OK wrote a changed table.
    void left(bool tableChanged);
    void helpAsked();
    // The calculator button was pressed; `button` is the button.
    void calculatorAsked(QObject* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the settings rules have the panel show.
    void ShowQuantities(const std::vector<std::string>& entries, std::size_t selected) override;
    void ShowCurrentQuantity(const std::string& quantity) override;
    void ShowUnits(std::size_t current) override;
    std::optional<std::size_t> SelectedQuantity() const override;
    std::optional<std::size_t> CurrentRow() const override;
    void FocusList() override;
    void Leave(bool changed) override;

    void createButtons();
    void createQuantityPanel();
    void createUnitPanel();
    void createList();
    void createGrid();
    QToolButton* pictureButton(QWidget* parent, const rules::forms::Control& described);
    void ListBox1Enter();
    void ListBox1Exit();
    void ListBox1DblClick();
    void StringGrid1Enter();
    void StringGrid1Click();
    void StringGrid1Exit();
    void StringGrid1DblClick();
    // A key that goes down in the list or the grid: true when it was one of their shortcuts.
    bool operationKey(bool grid, const QKeyEvent& key);

    QToolButton* SButtonDef = nullptr;
    QPushButton* SButtonHelp = nullptr;
    QPushButton* ButtonCa = nullptr;
    QToolButton* SButtonSure = nullptr;
    QToolButton* SButtonAbrt = nullptr;
    QFrame* Panel2 = nullptr;
    QToolButton* SButtonQA = nullptr;
    QToolButton* SButtonQI = nullptr;
    QToolButton* SButtonQC = nullptr;
    QToolButton* SButtonQD = nullptr;
    QLabel* LabelQt = nullptr;
    QListWidget* ListBox1 = nullptr;
    QFrame* Panel3 = nullptr;
    QToolButton* SButtonAd = nullptr;
    QToolButton* SButtonDl = nullptr;
    QToolButton* SButtonIs = nullptr;
    QToolButton* SButtonCh = nullptr;
    UnitGrid* StringGrid1 = nullptr;

    rules::SettingsMode m_mode;
};

} // namespace tavrin::ui
