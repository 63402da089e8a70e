#pragma once

#include "win32/TopWindow.h"

#include <string>

// The help and About window: one window in two roles, chosen by the caption its caller gives it.
namespace tavrin::win32 {

class HelpForm final : public TopWindow {
public:
    void CreateWindows(HWND owner);
    // The About panel's title, version, credit and contact lines (from the splash).
    void SetAbout(const std::wstring& title, const std::wstring& version, const std::wstring& credit,
                  const std::wstring& contact);
    // Sets the caption and shows the window modally until it closes.
    void ShowModal(const std::wstring& caption);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FormActivate();
    void Close();

    HWND MemoHelp = nullptr;
    HWND Panel1 = nullptr;
    HWND Label1 = nullptr, Label2 = nullptr, Label3 = nullptr, Label4 = nullptr;
    HWND Button1 = nullptr;
    bool m_done = true;
};

} // namespace tavrin::win32
