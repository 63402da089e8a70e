#include "platform/LocalSocket.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrin::platform {

namespace {

// The longest session key that names keep as it is; a longer one is hashed.
constexpr std::size_t kMaxKey = 64;

// A socket's address. A path too long for one (a deep home folder) is reached through its folder,
// held open while the address is used.
class Address final {
public:
    explicit Address(const std::string& path) {
        m_addr.sun_family = AF_UNIX;
        if (path.empty()) {
            errno = ENOENT;
            return;
        }
        std::string reach = path;
        if (reach.size() >= sizeof(m_addr.sun_path)) {
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash == 0) {
                errno = ENAMETOOLONG;
                return;
            }
            m_folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0)
                return;
            reach = "/proc/self/fd/" + std::to_string(m_folder) + path.substr(slash);
            if (reach.size() >= sizeof(m_addr.sun_path)) {
                errno = ENAMETOOLONG;
                return;
            }
        }
        std::memcpy(m_addr.sun_path, reach.data(), reach.size());
        m_len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + reach.size() + 1);
    }
    ~Address() {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;

    explicit operator bool() const { return m_len != 0; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_addr); }
    socklen_t Length() const { return m_len; }

private:
    sockaddr_un m_addr{};
    socklen_t m_len = 0;
    int m_folder = -1;
};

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

// This user's entry in the user database.
struct User {
    std::string name;
    gid_t group = 0;
    std::string home;
};

std::optional<User> ThisUser() {
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return User{found->pw_name ? found->pw_name : "", found->pw_gid,
                found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : ""};
}

// Whether `gid` is this user's private group: the user's own, named after it, with no other member.
bool PrivateGroup(gid_t gid, const std::optional<User>& user) {
    if (!user || gid != user->group || user->name.empty())
        return false;
    std::string buffer(16384, '\0');
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->gr_name ||
        user->name != found->gr_name)
        return false;
    for (char** member = found->gr_mem; member && *member; ++member) {
        if (user->name != *member)
            return false;
    }
    return true;
}

// A folder in which nobody but this user (or root) can add, remove or rename an entry: the user's
// private group may share its writing.
bool GuardedFolder(const std::string& path, const std::optional<User>& user) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
                    (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & S_IWOTH) == 0 &&
                    ((st.st_mode & S_IWGRP) == 0 || PrivateGroup(st.st_gid, user));
    ::close(fd);
    return ok;
}

// A folder that only root may change, or whose sticky bit keeps others from removing or renaming
// what this user made in it.
bool StickyOrRootsOwn(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 &&
           ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// "<parent>/<name>", made private where it is missing; empty when it is not this user's alone.
std::string OwnFolder(const std::string& parent, const char* name) {
    const std::string folder = parent + "/" + name;
    if (::mkdir(folder.c_str(), 0700) == 0)
        ::chmod(folder.c_str(), 0700); // whatever the umask left
    return PrivateFolder(folder, false) ? folder : std::string();
}

// A name part that cannot reach into another folder.
std::string Sanitised(std::string text) {
    std::replace(text.begin(), text.end(), '/', '%');
    return text;
}

std::string MachineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return Sanitised(name);
}

} // namespace

std::string RuntimeFolderIn(const std::string& home, const std::string& runtime, const std::string& temp) {
    const std::optional<User> user = ThisUser();
    // No other user can make or remove a folder in a home that only its owner may change.
    if (!home.empty() && GuardedFolder(home, user)) {
        const std::string cache = home + "/.cache";
        if ((::mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST) && GuardedFolder(cache, user)) {
            if (std::string folder = OwnFolder(cache, "tavrin"); !folder.empty())
                return folder;
        }
    }
    // No usable home: folders named after the user's id alone, so that every copy still meets.
    if (!runtime.empty() && PrivateFolder(runtime, false))
        return runtime;
    if (!temp.empty() && StickyOrRootsOwn(temp))
        return OwnFolder(temp, ("tavrin-" + std::to_string(::geteuid())).c_str());
    return {};
}

std::string RuntimeFolder() {
    // The same folder for every copy of this user, whatever its environment holds.
    const std::optional<User> user = ThisUser();
    return RuntimeFolderIn(user ? user->home : std::string(), "/run/user/" + std::to_string(::geteuid()),
                           "/tmp");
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
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        // A compositor is its socket, which a relative name finds in the runtime folder.
        std::string socket = wayland;
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); socket[0] != '/' && runtime)
            socket = std::string(runtime) + "/" + socket;
        return Sanitised("wayland-" + socket);
    }
    return "none";
}

std::string SessionKey() {
    // The machine too: a home folder may be shared between machines, whose displays share numbers.
    std::string key = MachineName() + "_" + DisplayKey();
    if (key.size() <= kMaxKey)
        return key;
    std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
    for (const char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return key.substr(0, kMaxKey - 17) + "~" + hex;
}

std::string SessionScopedName(std::string_view base) {
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + std::string(base) + "@" + SessionKey();
}

int ListenLocal(const std::string& path) {
    const Address address(path);
    if (!address)
        return -1;
    for (bool retried = false;; retried = true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::bind(fd, address.Get(), address.Length()) == 0) {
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
    const Address address(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int rc;
    do
        rc = ::connect(fd, address.Get(), address.Length());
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
