#pragma once

#include <QString>

#include <chrono>
#include <string>

class QWidget;

namespace tavrin::platform {
class NamedMutex;
}

namespace tavrin::app {

// The window class and title by which a later copy finds this copy's main window.
inline constexpr char kMainWindowClass[] = "TForm1";

// The start-up mutex "SingleInstanceProgramHMutex": held from CheckPrevInstance until the main window
// can be found, so that copies started together reach that point one at a time.
platform::NamedMutex& StartupMutex();

// Returns only when this copy is to go on starting. Otherwise (another copy kept the mutex for 10 s,
// or a running copy was found and asked to come forward, handing it `launchToken` to do so with)
// it ends the process with exit code 0, having created no window and touched no file.
// On Wayland the `splash` of this copy steps aside before the running copy is asked, and is shown
// (again) when this copy goes on starting after all.
void CheckPrevInstance(const std::string& launchToken, QWidget* splash);

// Whether this copy shows its splash before looking for a running copy. Not on Wayland when a copy
// is running: a window that appears takes the keyboard there, and the launcher's token counts only
// while the window it was made for has the keyboard, so the running copy would stay behind.
bool ShowsSplash();

// Lets later copies find `mainWindow` (by kMainWindowClass and its title at this moment) for as long
// as it exists. Returns false when the name could not be served.
bool ServeHandOver(QWidget& mainWindow);

// A hand-over request: back to its normal state when minimised, else to the front; on Wayland with
// the asking copy's activation token (or, without one, asking the compositor for the user's attention).
void RestoreOrRaise(QWidget& window, const std::string& token);

// The main window's first showing: on Wayland the launcher's token lets it take the focus from
// whatever the user had before, as the splash did. Elsewhere showing it is enough (on X11 the
// toolkit has already ended the launcher's start-up notification with the splash).
void ShowMainWindow(QWidget& window, const std::string& launchToken);

// Shows a window and gets it painted on the screen now, before any event loop runs. On X11 drawing
// only sticks once the window manager has mapped the window, so until then (at most 2 s) the events
// that map and expose it are handled; input events are not.
void ShowAndPaint(QWidget& window);

} // namespace tavrin::app
