#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace tavrin::platform {

// Abstract-namespace Unix sockets: names without a file, dropped by the kernel with their last owner.

// Binds a new stream socket to `name`; with `listen` it also accepts connections. Returns the
// descriptor, or -1 with errno set (EADDRINUSE when another socket holds the name).
int BindAbstract(std::string_view name, bool listen);

// Connects to the socket listening on `name`; -1 with errno set when none does.
int ConnectAbstract(std::string_view name);

// The user id of the process at the other end of a connected socket, or -1.
uid_t PeerUid(int fd);

// Abstract names are shared by every user and every desktop session of the machine, like a global
// Windows object. Scoping them by user and display keeps copies apart the way a session-local name
// does, so one user's copy (or one test's X server) never talks to another's.
std::string SessionScopedName(std::string_view base);

} // namespace tavrin::platform
