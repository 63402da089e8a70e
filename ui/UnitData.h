#pragma once

#include "rules/Ports.h"
#include "rules/UnitEditor.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tavrin::ui {

class EntryField;

// The modal unit editor: the five texts of one unit. It draws and reads keys; the checks as they are
// typed and at OK are the unit editor rules', whose boxes and beeps go to `dialogs`.
class TForm3 final : public QDialog, public rules::UnitQuery, private rules::UnitEditorView {
    Q_OBJECT
public:
    explicit TForm3(rules::Dialogs& dialogs, QWidget* parent = nullptr);

    // True with the confirmed texts, exactly as typed; false with the five texts untouched.
    bool UnitDataQuery(const QString& title, const QString& prompt, QString& name, QString& ratio,
                       QString& offset, QString& maximum, QString& minimum);
    // The same for the settings rules.
    std::optional<rules::UnitTexts> UnitDataQuery(const std::string& title, const std::string& prompt,
                                                  const rules::UnitTexts& start) override;

    // The outcome of the current showing: "OK", "No", or empty (still open, or closed by its close box).
    QString LabelMsgHint() const;
    // The rules' memory of each field: its last accepted text and caret.
    const rules::UnitEditor& Editor() const { return m_editor; }

    // Entry field n (1..5).
    EntryField* FEdit(int n) const;

    void FormActivate();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the unit editor rules have the dialog show.
    std::string Text(int n) const override;
    int Caret(int n) const override;
    void SetText(int n, const std::string& text) override;
    void FallBack(int n, const std::string& text, int caret) override;
    void Focus(int n) override;
    void ShowEscHint(bool visible) override;
    void ShowNameProblem(const std::string& text) override;
    void HideNameProblem() override { hideNameProblem(); }
    void Close(bool accepted) override;

    void hideNameProblem();
    void createLabels();
    void createFields();
    void createButtons();
    // The number of an entry field of this dialog, or 0.
    int FieldNumber(const QWidget* widget) const;

    QLabel* LabelMsg = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LabelEsc = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    std::array<EntryField*, 5> m_edits{};
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    rules::UnitEditor m_editor;
    bool m_activatePending = false;
    QLabel* m_nameTip = nullptr; // why a key was refused in the name field
    QTimer m_nameTipTimer;
};

} // namespace tavrin::ui
