#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace tavrin::platform {

// Where copies of this program meet: the start-up lock and the hand-over socket live in a folder
// that only this user can enter, so no other user can take their names first or reach them.

// "<home>/.cache/tavrin" of the user database's home ($HOME plays no part), made private, where no
// other user can change the home or its ".cache" (the user's private group may). Where that cannot
// be had (a home that cannot be written, a ".cache" that is a file or is open to others), the
// session folder "/run/user/<uid>" where it is this user's alone, else "/tmp/tavrin-<uid>", made
// private. Every copy of this user on this machine meets there, whatever its environment holds.
// Empty when no such folder can be had (another user took the name in /tmp).
std::string RuntimeFolder();

// The same choice for a given home, session folder and temporary folder.
std::string RuntimeFolderIn(const std::string& home, const std::string& runtime, const std::string& temp);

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
