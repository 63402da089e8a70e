#pragma once

#include "rules/Ports.h"

#include <windows.h>

// The program's boxes through MessageBoxW, titled "Tavrin": the message box, the error box (stop
// icon), the confirmation box (question icon, Yes default, Esc answers No), and the text query box.
namespace tavrin::win32 {

class Boxes final : public rules::Dialogs {
public:
    void Beep() override;
    void Message(const std::string& text) override;
    void ErrorBox(const std::string& message) override;
    bool Confirm(const std::string& text) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;
};

// A box of the program over its active window; the standard buttons read in Traditional Chinese
// whatever the system's language, and Esc in a Yes/No box answers No.
int ShowBox(const std::wstring& text, const std::wstring& title, UINT type);

// `text` as a box shows it whole: a box's text ends at its first NUL, and a table text quoted in a
// message may hold one, so each shows as the symbol for null.
std::wstring BoxText(std::wstring text);

} // namespace tavrin::win32
