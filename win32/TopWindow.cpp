/*
 * Ties a window handle to a C++ object and keeps the window's size, layout and focus in step.
 * Create passes the object to Proc, which stores it in the window's user data and hands later
 * messages to the virtual OnMessage. Dpi changes compute the size afresh from the design values
 * kept in m_frame.
 */
#include "win32/TopWindow.h"

namespace tavrin::win32 {

TopWindow::~TopWindow() {
    if (m_window && IsWindow(m_window)) {
        // Cleared first: the derived part is already gone here, so messages sent during
        // destruction must reach DefWindowProcW, not OnMessage.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void TopWindow::Create(const Frame& frame) {
    m_frame = frame;
    RegisterWindowClass(frame.className, Proc, frame.background, true);
    m_window =
        CreateWindowExW(frame.exStyle, frame.className, frame.title.c_str(), frame.style, CW_USEDEFAULT,
                        CW_USEDEFAULT, 100, 100, frame.owner, nullptr, GetModuleHandleW(nullptr), this);
    // The dpi can be asked once the window exists, so it is made at a provisional size and sized
    // properly here.
    m_dpi = frame.scaled ? WindowDpi(m_window) : kDesignDpi;
    SizeClientArea();
}

void TopWindow::SizeClientArea() {
    const int width = m_frame.scaled ? Px(m_frame.width) : m_frame.width;
    const int height = m_frame.scaled ? Px(m_frame.height) : m_frame.height;
    const SIZE size = FrameSize(width, height, m_frame.style, m_frame.exStyle, WindowDpi(m_window));
    SetWindowPos(m_window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TopWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DPICHANGED:
        if (m_frame.scaled) {
            m_dpi = HIWORD(wParam);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(m_window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // The suggested size gives way to one computed from the design, so rounding doesn't
            // add up over several moves.
            SizeClientArea();
            m_layout.Apply(m_dpi);
            OnDpiChanged();
        }
        return 0;
    case WM_DRAWITEM:
        if (DrawOwnControl(lParam))
            return TRUE;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            // The window itself too: a window whose controls have no focus keeps none.
            if (focus && (focus == m_window || IsChild(m_window, focus)))
                m_lastFocus = focus;
        } else if (!HIWORD(wParam) && m_lastFocus &&
                   (m_lastFocus == m_window || IsChild(m_window, m_lastFocus)) &&
                   IsWindowVisible(m_lastFocus) && IsWindowEnabled(m_lastFocus)) {
            // DefWindowProcW would give the focus to the window itself, hence the return without
            // it.
            SetFocus(m_lastFocus);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK TopWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TopWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Set here because messages arrive before CreateWindowExW returns.
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TopWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

} // namespace tavrin::win32
