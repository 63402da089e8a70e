#pragma once

#include "win32/Ui.h"

#include <windows.h>

#include <string>

// A top-level window of the face: its class, its client area given at 120 dpi, and its layout,
// placed again when the window moves to a monitor of another dpi.
namespace tavrin::win32 {

class TopWindow {
public:
    TopWindow() = default;
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;
    virtual ~TopWindow();

    HWND Handle() const { return m_window; }
    UINT Dpi() const { return m_dpi; }
    // The control that takes the focus when the window next becomes active; afterwards the window
    // gives the focus back to the control that had it whenever it is activated again, as a dialog box
    // does (a box closed over it, another program left, a window manager that activates it late).
    void FocusWhenActive(HWND control) { m_lastFocus = control; }

protected:
    struct Frame {
        const wchar_t* className;
        std::wstring title;
        DWORD style;
        DWORD exStyle;
        int width; // client area at 120 dpi
        int height;
        bool scaled = true; // the splash keeps screen pixels
        HWND owner = nullptr;
        int background = COLOR_BTNFACE;
    };
    void Create(const Frame& frame);
    // The window's own messages; the default handles dpi changes and the face's own controls.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window moved to another dpi and its layout has been placed again.
    virtual void OnDpiChanged() {}
    int Px(int design) const { return win32::Px(design, m_dpi); }
    // The client area's size for the current dpi.
    void SizeClientArea();

    Layout m_layout;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    UINT m_dpi = kDesignDpi;
    Frame m_frame{};
    HWND m_lastFocus = nullptr;
};

} // namespace tavrin::win32
