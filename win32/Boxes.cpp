/*
 * Shows the modal boxes: message boxes with relabelled buttons, and a hand-built window that asks
 * for one line of text. The message, error and confirmation methods turn their text into wide
 * strings and go through ShowBox, which hooks the thread so that BoxHook can adjust the system's
 * box as it is activated. AskText builds its own window instead, runs it modally and reads the
 * outcome from a Query that QueryProc fills in. Both kinds are owned by the window BoxOwner picks.
 */
#include "win32/Boxes.h"

#include "rules/TextCodec.h"
#include "win32/Services.h"
#include "win32/Text.h"
#include "win32/Ui.h"

#include <commctrl.h>

#include <algorithm>

namespace tavrin::win32 {

namespace {

// Set from ShowBox until a dialog is activated or the box returns; a hook procedure gets no
// context of its own, so the handle is kept here.
HHOOK g_boxHook = nullptr;

LRESULT CALLBACK YesNoBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // A Yes/No box has no Cancel button; Esc (IDCANCEL) is the answer No.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && GetDlgItem(box, IDNO)) {
        // Ends MessageBoxW with IDNO, so Confirm returns false.
        EndDialog(box, IDNO);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(box, YesNoBoxProc, 0);
    return DefSubclassProc(box, message, wParam, lParam);
}

// Runs for each window the thread activates while the hook is in place; windows that are not
// dialogs (class #32770) are passed over, leaving the hook waiting.
LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        auto* const box = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(box, name, 16);
        if (lstrcmpW(name, L"#32770") == 0) {
            struct Caption {
                int id;
                const wchar_t* text;
            };
            for (const Caption caption :
                 {Caption{IDOK, L"確定"}, Caption{IDYES, L"是(&Y)"}, Caption{IDNO, L"否(&N)"}}) {
                if (const HWND button = GetDlgItem(box, caption.id))
                    SetWindowTextW(button, caption.text);
            }
            if (GetDlgItem(box, IDNO))
                SetWindowSubclass(box, YesNoBoxProc, 0, 0);
            // One box is enough: unhooking here keeps dialogs opened later from being relabelled,
            // and the null tells ShowBox there is nothing left to remove.
            UnhookWindowsHookEx(g_boxHook);
            g_boxHook = nullptr;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND BoxOwner() {
    const HWND active = GetActiveWindow();
    // Stays 0 when no window is active, which does not match this process, so the box then has no
    // owner.
    DWORD process = 0;
    if (active)
        GetWindowThreadProcessId(active, &process);
    return process == GetCurrentProcessId() ? active : nullptr;
}

// ---- The text query box --------------------------------------------------------------------------

constexpr const wchar_t* kQueryClass = L"TavrinQuery";

// Lives on AskText's stack while the window holds a pointer to it. `done` is the flag RunModal is
// given; `accepted` tells OK from Cancel or closing.
struct Query {
    std::wstring prompt;
    std::wstring initial;
    std::wstring answer;
    bool accepted = false;
    bool done = false;
    HWND edit = nullptr;
};

LRESULT CALLBACK QueryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* query = reinterpret_cast<Query*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        // Null for messages that arrive before AskText has stored the pointer.
        if (!query)
            break;
        if (LOWORD(wParam) == IDOK) {
            query->answer = WindowText(query->edit);
            query->accepted = true;
            query->done = true;
        } else if (LOWORD(wParam) == IDCANCEL) {
            query->done = true;
        }
        return 0;
    // Not passed on, since the default handling would destroy the window while AskText still uses
    // it.
    case WM_CLOSE:
        if (query)
            query->done = true;
        return 0;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

std::wstring BoxText(std::wstring text) {
    std::replace(text.begin(), text.end(), L'\0', L'\u2400');
    return text;
}

int ShowBox(const std::wstring& text, const std::wstring& title, UINT type) {
    g_boxHook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(BoxOwner(), BoxText(text).c_str(), title.c_str(), type);
    // Still set when no dialog was activated, as when MessageBoxW fails.
    if (g_boxHook) {
        UnhookWindowsHookEx(g_boxHook);
        g_boxHook = nullptr;
    }
    return answer;
}

void Boxes::Beep() {
    win32::Beep();
}

void Boxes::Message(const std::string& text) {
    ShowBox(Wide(text), kAppTitle, MB_OK);
}

void Boxes::ErrorBox(const std::string& message) {
    ShowBox(Wide(rules::ErrorBoxText(message)), kAppTitle, MB_OK | MB_ICONSTOP);
}

bool Boxes::Confirm(const std::string& text) {
    return ShowBox(Wide(text), kAppTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) != IDNO;
}

std::optional<std::string> Boxes::AskText(const std::string& title, const std::string& prompt,
                                          const std::string& initial) {
    RegisterWindowClass(kQueryClass, QueryProc, COLOR_BTNFACE);

    const HWND owner = BoxOwner();
    const UINT dpi = WindowDpi(owner);
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    const SIZE frame = FrameSize(Px(420, dpi), Px(150, dpi), kStyle, kExStyle, dpi);
    Query query{Wide(prompt), Wide(initial), {}, false, false, nullptr};
    const HWND window = CreateWindowExW(kExStyle, kQueryClass, Wide(title).c_str(), kStyle, 0, 0, frame.cx,
                                        frame.cy, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&query));
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND label =
        CreateWindowExW(0, L"STATIC", query.prompt.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0,
                        window, nullptr, instance, nullptr);
    query.edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", query.initial.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, window,
                                 nullptr, instance, nullptr);
    // Limits what the user enters, not the initial text, which is already in place.
    SendMessageW(query.edit, EM_SETLIMITTEXT, 255, 0);
    const HWND ok =
        CreateWindowExW(0, L"BUTTON", L"確定", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0,
                        0, window, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
    const HWND cancel =
        CreateWindowExW(0, L"BUTTON", L"取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                        window, reinterpret_cast<HMENU>(IDCANCEL), instance, nullptr);
    Layout layout;
    const FontStyle kai{Family::Kai, 17, false};
    // All in unscaled units on a 420 by 150 client area: 16 + 388 and 314 + 90 both end at 404,
    // leaving 16 at the right as at the left.
    layout.Add(label, {16, 12, 388, 42}, kai);
    layout.Add(query.edit, {16, 60, 388, 28}, kai);
    layout.Add(ok, {216, 104, 90, 32}, kai);
    layout.Add(cancel, {314, 104, 90, 32}, kai);
    layout.Apply(dpi);
    CentreOnScreen(window);
    EnableNavigation(window);
    SendMessageW(query.edit, EM_SETSEL, 0, -1);
    RunModal(window, query.done, query.edit);
    DestroyWindow(window);
    // An empty answer given with OK is still an answer; only a box that was not accepted gives
    // nullopt.
    if (!query.accepted)
        return std::nullopt;
    return Utf8(query.answer);
}

} // namespace tavrin::win32
