#pragma once

#include <windows.h>

#include <string>

// The program's window classes, and what every window of the face answers.
namespace tavrin::win32 {

std::wstring WindowText(HWND window);

// Registers a window class of the program once; `background` is a system colour index or -1 for none,
// and `icon` gives it the program's icon.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background = -1, bool icon = false);

// A button or label of the face asks its container to draw it; true when it was one.
bool DrawOwnControl(LPARAM drawItem);

} // namespace tavrin::win32
