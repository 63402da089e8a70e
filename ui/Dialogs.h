#pragma once

#include "rules/Ports.h"

#include <QPointer>
#include <QString>

#include <exception>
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

// The boxes above and the platform's beep, as the rules ask for them: one for the whole program,
// handed to every window. A box opens over the modal dialog in front (the unit editor), else over
// the main window once it is told; with neither (an error while the main window is being made) it
// stands alone, with the program's icon.
class DialogPort final : public rules::Dialogs {
public:
    void SetMainWindow(QWidget* window);

    void Beep() override;
    void Message(const std::string& text) override;
    void ErrorBox(const std::string& message) override;
    bool Confirm(const std::string& text) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;

private:
    QWidget* owner() const;

    QPointer<QWidget> m_mainWindow;
};

} // namespace tavrin::ui
