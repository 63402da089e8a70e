#pragma once

#include <windows.h>

// Sizes are given in pixels at 120 dpi and scaled once for the dpi of the monitor a window is on.
namespace tavrin::win32 {

inline constexpr UINT kDesignDpi = 120;

// A length of the layout (pixels at 120 dpi) at `dpi`, rounded once.
int Px(int design, UINT dpi);
// The dpi of the monitor a window is on (the system's where the system cannot say).
UINT WindowDpi(HWND window);
// The window rectangle that gives a client area of `width` × `height` at `dpi`.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);
// Centres a top-level window on the work area of its monitor, frame and all.
void CentreOnScreen(HWND window);

} // namespace tavrin::win32
