#pragma once

#include <windows.h>

#include <string>

// What screen readers announce for the face's controls.
namespace tavrin::win32 {

// Names a control whose window text is not shown (a list, a grid): its window text, which the
// system's default accessible object reads, and the name annotated for it where the system offers
// annotation.
void SetAccessibleName(HWND control, const std::wstring& name);
// Only the annotated name, for a control whose window text is what it shows.
void SetSpokenName(HWND control, const std::wstring& name);

} // namespace tavrin::win32
