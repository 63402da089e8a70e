#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace tavrin::platform {

// Where copies of this program meet: the start-up lock and the hand-over socket live in a folder
// that only this user can enter, so no other user can take their names first or reach them.

// "$HOME/.cache/tavrin" (the user database's home without $HOME), made private, where no other
// user can change the home or its ".cache": every copy of this user on this machine meets there,
// whatever its environment holds. Else $XDG_RUNTIME_DIR where it is a folder of this user's that
// nobody else may enter. Empty when there is neither.
std::string RuntimeFolder();

// The display of this session as "host:number", the screen left out: ":0", "unix:0" and ":0.1" are
// one X server. Without an X display, the Wayland socket's path.
std::string DisplayKey();
// "<machine>_<DisplayKey()>", hashed beyond 64 bytes.
std::string SessionKey();
// The same for a given DISPLAY text.
std::string NormalisedDisplay(std::string_view display);

// "<RuntimeFolder()>/<base>@<SessionKey()>": one per user, machine and display, as a session-local
// Windows object is. Empty when there is no runtime folder.
std::string SessionScopedName(std::string_view base);

// A new stream socket listening at `path` (of any length). A socket file left by a server that ended is
// replaced; one that a live server answers at is not (EADDRINUSE). Returns the descriptor, or -1 with errno
// set.
int ListenLocal(const std::string& path);

// Connects to the socket listening at `path`; -1 with errno set when none does.
int ConnectLocal(const std::string& path);

// The effective user id of the process at the other end of a connected socket, or -1.
uid_t PeerUid(int fd);

} // namespace tavrin::platform
