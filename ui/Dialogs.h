#pragma once

#include "rules/Ports.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tavrin::ui {

// Once at start-up: the standard buttons of the boxes (OK, Cancel, Yes, No) in Traditional Chinese,
// whatever the user's locale, from the toolkit's own translation. False when it is not installed.
bool LoadStandardButtonTexts();

// The program's standard boxes, all titled with the application title.
// Error box: the message followed by ".", stop icon, OK.
void ShowErrorBox(QWidget* parent, const QString& message);
void ShowErrorBox(QWidget* parent, const std::exception& error);
// An error's message as text; the core's messages quote table texts, which are Big5 bytes.
QString ErrorText(const std::exception& error);
// Message box: text and OK, no icon.
void ShowMessage(QWidget* parent, const QString& text);
// Confirmation box: question icon, Yes (default) and No (also Esc). True unless answered No.
bool AskConfirmation(QWidget* parent, const QString& text);
// Text query box: one 255-character field starting with `initial` selected; nullopt on Cancel.
std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& prompt,
                               const QString& initial);

// For a dialog with neither a default nor a cancel button: Esc does nothing and Enter presses a
// push button only while it has the focus. True when the key was dealt with here.
bool KeyWithoutDefaultButton(QWidget* dialog, QKeyEvent* event);

// Tests replace the modal boxes with recorders. Each member left empty keeps the real box.
struct DialogHooks {
    std::function<void(const QString& message)> errorBox;
    std::function<void(const QString& text)> message;
    std::function<bool(const QString& text)> confirmation;
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& initial)>
        textQuery;
};
void SetDialogHooks(DialogHooks hooks);

// The boxes above and the platform's beep, as the rules ask for them; the boxes open over `parent`.
class DialogPort final : public rules::Dialogs {
public:
    explicit DialogPort(QWidget* parent) : m_parent(parent) {}

    void Beep() override;
    void Message(const std::string& text) override;
    void ErrorBox(const std::string& message) override;
    bool Confirm(const std::string& text) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;

private:
    QWidget* m_parent;
};

} // namespace tavrin::ui
