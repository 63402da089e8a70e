#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tavrin::ui {

class EntryField;

// Tests answer unit queries without the modal dialog. The texts are name, ratio, offset,
// maximum, minimum; std::nullopt is a refusal. An empty function restores the dialog.
using UnitDataQueryHook = std::function<std::optional<std::array<QString, 5>>(
    const QString& title, const QString& prompt, const std::array<QString, 5>& start)>;
void SetUnitDataQueryHook(UnitDataQueryHook hook);

} // namespace tavrin::ui

// The modal unit editor: the five texts of one unit, checked as they are typed and at OK.
class TForm3 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // True with the confirmed texts, exactly as typed; false with the five texts untouched.
    bool UnitDataQuery(const QString& title, const QString& prompt, QString& name, QString& ratio,
                       QString& offset, QString& maximum, QString& minimum);

    QLabel* LabelMsg = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LabelEsc = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    tavrin::ui::EntryField* Edit1 = nullptr;
    tavrin::ui::EntryField* Edit2 = nullptr;
    tavrin::ui::EntryField* Edit3 = nullptr;
    tavrin::ui::EntryField* Edit4 = nullptr;
    tavrin::ui::EntryField* Edit5 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The outcome of the current showing: "OK", "No", or empty (closed by its close box).
    QString LabelMsgHint;

    // Entry field n (1..5).
    tavrin::ui::EntryField* FEdit(int n) const;

    void FormActivate();
    void EditEnter(tavrin::ui::EntryField* field);
    void EditExit(tavrin::ui::EntryField* field);
    void EditKeyDown(tavrin::ui::EntryField* field, QKeyEvent* event);
    void EditKeyUp(tavrin::ui::EntryField* field, QKeyEvent* event);
    void Button1Click();
    void Button2Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createLabels();
    void createFields();
    void createButtons();
    // The key-release rule for a key other than Esc and Enter, also run for pasted text.
    void checkText(tavrin::ui::EntryField* field);
    // Why the unit name cannot be stored, or empty when it can.
    QString nameProblem() const;
    // A number field's value, or nullopt with the number-text error's message.
    std::optional<long double> readField(const tavrin::ui::EntryField* field, QString* error = nullptr) const;

    bool m_activatePending = false;
    // The field and key of the last key press, so a stray Esc or Enter release is not acted on.
    const tavrin::ui::EntryField* m_downField = nullptr;
    int m_downKey = 0;
};
