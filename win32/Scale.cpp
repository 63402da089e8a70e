/*
 * Converts design lengths to a window's dpi, works out outer window sizes and centres windows. The
 * per-window dpi functions are looked up at run time, so the program still starts on a Windows
 * that lacks them and falls back to the older system calls.
 */
#include "win32/Scale.h"

#include "win32/Handles.h"

#include <algorithm>

namespace tavrin::win32 {

namespace {

// Null when the module is not loaded or lacks the function, so callers test the result before
// calling.
template <typename Function> Function SystemFunction(const wchar_t* module, const char* name) {
    const HMODULE handle = GetModuleHandleW(module);
    if (!handle)
        return nullptr;
    // GetProcAddress gives a generic pointer; the caller names the real type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

} // namespace

int Px(int design, UINT dpi) {
    // MulDiv rounds to the nearest pixel and multiplies in 64 bits; at kDesignDpi a length stays
    // as it is.
    return MulDiv(design, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (getDpi && window) {
        // GetDpiForWindow returns 0 for an invalid window, which then takes the fallback below.
        if (const UINT dpi = getDpi(window))
            return dpi;
    }
    const int dpi = GetDeviceCaps(WindowDc().Get(), LOGPIXELSX);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = SystemFunction<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    // `width` and `height` are the client area. The adjustment moves the left and top edges below
    // zero, so the outer size is a difference: 400 × 300 grown to (-8, -31, 408, 308) gives 416 ×
    // 339.
    RECT frame{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void CentreOnScreen(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame;
    GetWindowRect(window, &frame);
    // The work area leaves out the taskbar, and its left and top need not be 0 on a second
    // monitor.
    const RECT& area = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    // A window larger than the work area would start outside it: 2000 wide on 1920 gives -40,
    // raised to 0, which keeps the top left corner in view.
    SetWindowPos(window, nullptr, std::max(left, static_cast<int>(area.left)),
                 std::max(top, static_cast<int>(area.top)), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace tavrin::win32
