#pragma once

#include <windows.h>

#include <string>

// Tool tips of the face's controls.
namespace tavrin::win32 {

// A tool tip for a control; several lines are separated by CR LF.
void AddToolTip(HWND control, const std::wstring& tip);

} // namespace tavrin::win32
