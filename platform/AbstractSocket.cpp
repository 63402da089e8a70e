#include "AbstractSocket.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrin::platform {

namespace {

bool MakeAddress(std::string_view name, sockaddr_un& addr, socklen_t& len) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (name.empty() || name.size() + 1 > sizeof(addr.sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // A leading NUL selects the abstract namespace; the address length, not a terminator, ends the name.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

void CloseKeepingErrno(int fd) {
    const int err = errno;
    ::close(fd);
    errno = err;
}

// The display part of a session: the X display without its screen number (also set under XWayland),
// else the Wayland socket.
std::string DisplayKey() {
    if (const char* x = std::getenv("DISPLAY"); x && *x) {
        std::string d(x);
        const auto colon = d.rfind(':');
        if (const auto dot = d.find('.', colon == std::string::npos ? 0 : colon); dot != std::string::npos)
            d.erase(dot);
        return d;
    }
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        return std::string("wayland-") + wayland;
    return "none";
}

// A new local stream socket and the abstract address of `name`; -1 when either cannot be had.
int OpenStreamSocket(std::string_view name, sockaddr_un& addr, socklen_t& len) {
    if (!MakeAddress(name, addr, len))
        return -1;
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

} // namespace

int BindAbstract(std::string_view name, bool listen) {
    sockaddr_un addr;
    socklen_t len;
    const int fd = OpenStreamSocket(name, addr, len);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 || (listen && ::listen(fd, 8) != 0)) {
        CloseKeepingErrno(fd);
        return -1;
    }
    return fd;
}

int ConnectAbstract(std::string_view name) {
    sockaddr_un addr;
    socklen_t len;
    const int fd = OpenStreamSocket(name, addr, len);
    if (fd < 0)
        return -1;
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    return fd;
}

uid_t PeerUid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return static_cast<uid_t>(-1);
    return cred.uid;
}

std::string SessionScopedName(std::string_view base) {
    std::string name(base);
    name += '/';
    name += std::to_string(::getuid());
    name += '/';
    name += DisplayKey();
    return name;
}

} // namespace tavrin::platform
