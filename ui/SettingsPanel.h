#pragma once

#include "core/Conversion.h"
#include "core/TableOps.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TForm1;

namespace tavrin::ui {
class UnitGrid;
}

// The main window's settings face (`Panel1`): quantity list, unit grid and the table operations.
// The widgets only display; the Big5 texts they show are kept beside them in m_quantities and
// m_current, and the grid reads its rows from the table's lines, so an edited file's bytes survive a
// round trip through the screen.
class SettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(TForm1& form, QWidget* parent = nullptr);

    // The panel's part of entering settings mode: rebuild the views from Memo1, take the saved
    // copy into Memo3, show the panel and give the unit grid the focus.
    void Enter();
    void FocusGrid();

    void SButtonSureClick();
    void SButtonAbrtClick();
    void SButtonDefClick();
    void ListBox1Click();
    void ListBox1Enter();
    void ListBox1Exit();
    void ListBox1DblClick();
    void StringGrid1Enter();
    void StringGrid1Click();
    void StringGrid1Exit();
    void StringGrid1DblClick();
    // True when the key was one of the panel's shortcuts.
    bool StringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool ListBox1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SButtonAdClick();
    void SButtonIsClick();
    void SButtonChClick();
    void SButtonDlClick();
    void SButtonQAClick();
    void SButtonQIClick();
    void SButtonQCClick();
    void SButtonQDClick();

    // The hint of a picture button: base text and key reminder, with "\r\n" line breaks.
    static QString Hint(const QWidget* button);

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
    tavrin::ui::UnitGrid* StringGrid1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What Enter (exactly Ctrl: add, otherwise change), Insert and Delete do in the list or the grid.
    struct KeyOperations {
        void (SettingsPanel::*add)();
        void (SettingsPanel::*change)();
        void (SettingsPanel::*insert)();
        void (SettingsPanel::*remove)();
    };
    bool operationKey(int key, Qt::KeyboardModifiers modifiers, const KeyOperations& operations);

    void createButtons();
    void createQuantityPanel();
    void createUnitPanel();
    void createList();
    void createGrid();
    QToolButton* pictureButton(QWidget* parent, const char* name, const QString& icon, const QString& base,
                               const QString& reminder, int left, int top, int width, int height);

    // Views rebuilt from Memo1 after a quantity edit (or on entry): list, label, grid.
    void showList(const tavrin::ListEdit& edit);
    // The grid rebuilt from Memo1 for the current quantity, with `row` current.
    void loadGrid(std::size_t row);
    std::optional<std::size_t> currentRow() const;
    bool haveQuantity() const { return !m_quantities.empty(); }

    // The unit editor, until it yields texts that can be stored or is refused.
    std::optional<tavrin::UnitRow> askUnit(const QString& title, const QString& prompt,
                                           const tavrin::UnitRow& start);
    // The text query box, until it yields a usable quantity name or is cancelled.
    std::optional<std::string> askQuantityName(const QString& title, const QString& prompt,
                                               const QString& initial,
                                               std::optional<std::string_view> renaming);
    // Shows the message of a refusal; true when the operation must stop.
    [[nodiscard]] bool refused(tavrin::TableRefusal refusal, bool inserting = false);
    // Runs a handler's body; an error ends it and shows in the error box.
    template <typename Body> void guarded(Body body);

    TForm1& m_form;
    std::vector<std::string> m_quantities; // ListBox1's entries, Big5
    std::string m_current;                 // LabelQt's quantity, Big5
};
