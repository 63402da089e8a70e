#pragma once

#include <windows.h>

// The program's message loops: the main loop's messages and modal showing.
namespace tavrin::win32 {

// Shows `window` modally, with the focus on `focus`: the program's other windows take no input
// until `done` turns true.
void RunModal(HWND window, const bool& done, HWND focus = nullptr);

// One message of the program's loops: the main window's own keys first (set by SetKeyFilter), then
// the keyboard navigation of the program's windows (Tab between controls), then the usual dispatch.
void HandleMessage(MSG& message);
void SetKeyFilter(bool (*filter)(const MSG& message));
// A top-level window whose controls are walked with Tab.
void EnableNavigation(HWND window);
// Enter on a focused button presses it, as a dialog box does; true when there was one.
bool PressFocusedButton(HWND window);

} // namespace tavrin::win32
