/*
 * Runs the thread's messages, both one at a time and in a nested modal loop. Each message passes
 * the key filter, then dialog navigation, then ordinary dispatch, and the first stage that takes
 * it ends its way. The modal loop sends its messages through the same path, so keys act alike in
 * both.
 */
#include "win32/MessageLoop.h"

#include "win32/Button.h"

#include <algorithm>
#include <vector>

namespace tavrin::win32 {

namespace {

constexpr const wchar_t* kNavigationProp = L"TavrinNavigation";

bool (*g_keyFilter)(const MSG&) = nullptr;

// Windows already hidden or disabled are left out, so a nested modal loop does not later enable
// what an outer one disabled.
BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

} // namespace

void SetKeyFilter(bool (*filter)(const MSG& message)) {
    g_keyFilter = filter;
}

void EnableNavigation(HWND window) {
    // The value 1 is only a non-null mark, as GetPropW gives null for a property that was not set.
    SetPropW(window, kNavigationProp, reinterpret_cast<HANDLE>(1));
}

void HandleMessage(MSG& message) {
    if (g_keyFilter && g_keyFilter(message))
        return;
    if (message.hwnd) {
        // The mark sits on the top-level window, while key messages go to the focused control.
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root && GetPropW(root, kNavigationProp) && IsDialogMessageW(root, &message))
            return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool PressFocusedButton(HWND window) {
    const HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != window || !IsFaceButton(focus))
        return false;
    SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

void RunModal(HWND window, const bool& done, HWND focus) {
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
    // The modal window may already be visible and must not disable itself.
    disabled.erase(std::remove(disabled.begin(), disabled.end(), window), disabled.end());
    for (const HWND other : disabled)
        EnableWindow(other, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    if (focus)
        SetFocus(focus);
    MSG message;
    bool quit = false;
    WPARAM code = 0;
    // `done` is a reference that a handler changes during HandleMessage, so it is read anew after
    // each message.
    while (!done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            code = message.wParam;
            break;
        }
        if (got < 0)
            break;
        HandleMessage(message);
    }
    // The owner is enabled again before the window goes, so the activation returns to it.
    for (const HWND other : disabled) {
        // A window of the list may have been destroyed while the loop ran.
        if (IsWindow(other))
            EnableWindow(other, TRUE);
    }
    ShowWindow(window, SW_HIDE);
    // This loop consumed the WM_QUIT, so it is posted again with its code for the loop outside to
    // end too.
    if (quit)
        PostQuitMessage(static_cast<int>(code));
}

} // namespace tavrin::win32
