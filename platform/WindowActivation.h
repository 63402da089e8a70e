#pragma once

#include <string>
#include <string_view>

class QWindow;

namespace tavrin::platform {

// A launcher hands the program it starts a token that lets that program's window come forward:
// XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11.

// Reads this process's launch token; call it before the application object exists. The Wayland
// token is taken out of the environment, so that neither the toolkit (which would spend it on
// the first window shown, the splash) nor a program started later inherits it. The X11 one is
// left for the toolkit, which ends the launcher's start-up notification with it.
std::string TakeLaunchToken();

// Tokens are opaque, but one that is empty, long or not plain printable ASCII is not a launcher's
// and could break the line it travels in.
bool IsActivationToken(std::string_view token);

// Brings `window` forward on Wayland with `token`. Without one it uses a token this program asks for
// itself, which compositors honour only while this program has the focus; otherwise the best they
// allow is to mark the window as wanting the user's attention. Elsewhere the toolkit's raise and
// activate do the job, and this does nothing.
void ActivateWindow(QWindow* window, const std::string& token);

// Whether windows live on a Wayland compositor, which lets no program take the focus by itself.
bool OnWayland();

// Returns once the Wayland compositor has handled every request made so far (a window hidden is
// then gone from the screen and the focus has moved on), or after a moment; elsewhere at once.
void SyncWithCompositor();

// A token a program started now can use to bring its own window forward, tied to the last input
// `window` received; empty when the display has none to give. Waits at most a moment.
std::string NewActivationToken(QWindow* window);

} // namespace tavrin::platform
