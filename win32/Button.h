#pragma once

#include <windows.h>

#include <string>

// Buttons the face draws itself, with a picture and a caption.
namespace tavrin::win32 {

// Buttons. A push button takes the focus when clicked; a flat or graphic button never does, so the
// focus stays where the user left it. Every button's window text is its accessible name.
enum class ButtonKind { Push, PushSkipTab, Flat, Graphic };
HWND CreateButton(HWND parent, int id, const std::wstring& text, ButtonKind kind, int picture = 0);
// Draws a face-drawn button (called by the container that receives WM_DRAWITEM).
void DrawButton(const DRAWITEMSTRUCT& item);
// A button made by CreateButton.
bool IsFaceButton(HWND window);

} // namespace tavrin::win32
