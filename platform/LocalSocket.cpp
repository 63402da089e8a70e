#include "platform/LocalSocket.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrin::platform {

namespace {

// How many names of the temporary folder are tried before going on without a runtime folder.
constexpr int kFallbackNames = 32;

bool MakeAddress(const std::string& path, sockaddr_un& addr, socklen_t& len) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
        errno = path.empty() ? ENOENT : ENAMETOOLONG;
        return false;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

void CloseKeepingErrno(int fd) {
    const int err = errno;
    ::close(fd);
    errno = err;
}

// A folder of this user's that nobody else may enter or change. Only a name this user chose
// (the environment's) may be a link.
bool PrivateFolder(const std::string& path, bool mayBeLink) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (mayBeLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok =
        ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    ::close(fd);
    return ok;
}

// A name part that cannot reach into another folder.
std::string Sanitised(std::string text) {
    std::replace(text.begin(), text.end(), '/', '%');
    return text;
}

} // namespace

std::string RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && runtime[0] == '/' && PrivateFolder(runtime, true))
        return runtime;
    // Every copy of this user must find the same folder, so its name is fixed; whoever makes a name
    // first owns it, and a name another user made is passed over for the next.
    const char* temp = std::getenv("TMPDIR");
    const std::string base =
        std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/tavrin-" + std::to_string(::geteuid());
    for (int n = 0; n < kFallbackNames; ++n) {
        const std::string folder = n == 0 ? base : base + "." + std::to_string(n);
        if (::mkdir(folder.c_str(), 0700) == 0)
            ::chmod(folder.c_str(), 0700); // whatever the umask left
        else if (errno != EEXIST)
            return {};
        if (PrivateFolder(folder, false))
            return folder;
    }
    return {};
}

std::string NormalisedDisplay(std::string_view display) {
    std::string_view rest = display;
    bool local = false;
    // "protocol/host:number.screen"; the unix protocol is the local socket whatever the host. A text
    // that starts with "/" is a socket path and names itself.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || rest.front() == '/')
        return Sanitised(std::string(display));
    if (const std::size_t slash = rest.find('/'); slash < colon) {
        local = rest.substr(0, slash) == "unix";
        rest.remove_prefix(slash + 1);
    }
    const std::size_t hostEnd = rest.rfind(':');
    std::string host(local ? std::string_view() : rest.substr(0, hostEnd));
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "unix")
        host.clear();
    std::string_view number = rest.substr(hostEnd + 1);
    number = number.substr(0, number.find('.'));
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);
    return Sanitised(host + ":" + std::string(number));
}

std::string DisplayKey() {
    // The X display also names the session under XWayland.
    if (const char* x = std::getenv("DISPLAY"); x && *x)
        return NormalisedDisplay(x);
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        return Sanitised(std::string("wayland-") + wayland);
    return "none";
}

std::string SessionScopedName(std::string_view base) {
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + std::string(base) + "@" + DisplayKey();
}

int ListenLocal(const std::string& path) {
    sockaddr_un addr;
    socklen_t len;
    if (!MakeAddress(path, addr, len))
        return -1;
    for (bool retried = false;; retried = true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
            if (::listen(fd, 8) == 0)
                return fd;
            CloseKeepingErrno(fd);
            return -1;
        }
        CloseKeepingErrno(fd);
        if (errno != EADDRINUSE || retried)
            return -1;
        // The file stays when its server ends; only a server that still answers keeps the name.
        const int probe = ConnectLocal(path);
        const int probeError = errno;
        if (probe >= 0)
            ::close(probe);
        struct stat st {};
        if (probe >= 0 || probeError != ECONNREFUSED || ::lstat(path.c_str(), &st) != 0 ||
            !S_ISSOCK(st.st_mode) || ::unlink(path.c_str()) != 0) {
            errno = EADDRINUSE;
            return -1;
        }
    }
}

int ConnectLocal(const std::string& path) {
    sockaddr_un addr;
    socklen_t len;
    if (!MakeAddress(path, addr, len))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

} // namespace tavrin::platform
