#include "core/FileReplace.h"

#include "core/Errors.h"
#include "core/SaveJournal.h"
#include "core/TextFile.h"
#include "core/posix/PosixFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tavrin {

using posix::Fd;

namespace {

int WriteAll(int fd, std::string_view data, off_t offset);

// fsync, or the error number.
int Sync(int fd) {
    return fsync(fd) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the regular file at `path` for reading and writing (`flags` may add O_CREAT) and takes its
// exclusive lock, on the file the path names once the lock is held: a save that replaced the file
// while this one waited leaves its new file to lock. Throws IoError.
Fd OpenLocked(const std::string& path, int flags, struct stat& st) {
    for (int attempt = 0;; ++attempt) {
        Fd fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666));
        if (!fd || fstat(fd.Get(), &st) != 0)
            ThrowIoError(errno);
        if (!S_ISREG(st.st_mode))
            ThrowIoError(S_ISDIR(st.st_mode) ? EISDIR : EACCES); // a device or pipe is not a table file
        if (const int error = posix::LockFile(fd.Get(), LOCK_EX); error != 0) {
            if (error == EWOULDBLOCK)
                throw FileInUse();
            ThrowIoError(error);
        }
        struct stat named {};
        if (stat(path.c_str(), &named) == 0 && SameFile(named, st))
            return fd;
        if (attempt == 10)
            throw FileInUse(); // replaced again and again by others
    }
}

} // namespace

int posix::SettleLocked(int fd) {
    const std::optional<journal::Layout> layout = posix::StoppedSave(fd);
    if (!layout)
        return 0;
    std::string file;
    if (const int error = posix::ReadStoppedSave(fd, *layout, file); error != 0)
        return error;
    const journal::Settlement settled = journal::Settle(file);
    if (settled.step == journal::Step::Keep)
        return 0;
    if (settled.step == journal::Step::Finish) {
        // The marker after the copy keeps the file reading as the new content until it is cut.
        std::string over(settled.content);
        over.push_back(kCtrlZ);
        if (const int error = WriteAll(fd, over, 0); error != 0)
            return error;
        if (const int error = Sync(fd); error != 0)
            return error;
    }
    if (ftruncate(fd, static_cast<off_t>(settled.size)) != 0)
        return errno;
    return Sync(fd);
}

namespace {

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The folder refuses a new entry or a rename, or the file cannot get its attributes back.
bool Refused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

int WriteAll(int fd, std::string_view data, off_t offset) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n =
            pwrite(fd, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// An opened folder and the name of the file in it.
struct Folder {
    Fd fd;
    std::string name;
};

// Opens `dir`; with `file`, only when `name` in it is that very file (not a link to it), so a folder
// found by its name is never used once it no longer holds the file. Returns the error number or 0.
int OpenFolder(const std::string& dir, const std::string& name, const struct stat* file, Folder& folder) {
    folder.fd = Fd(open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    folder.name = name;
    if (!folder.fd)
        return errno;
    struct stat entry {};
    if (file &&
        (fstatat(folder.fd.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(entry, *file)))
        return ESTALE;
    return 0;
}

// The folder that holds the opened file: the path's own folder, or for a path through a link the
// folder the kernel found the file in, taken from the kernel's own name for the open file.
std::optional<Folder> FolderOfOpenFile(const std::string& path, int fd, const struct stat& file) {
    Folder folder;
    if (OpenFolder(DirName(path), BaseName(path), &file, folder) == 0)
        return folder;
    std::string name(PATH_MAX, '\0');
    const ssize_t n = readlink(FdPath(fd).c_str(), name.data(), name.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= name.size() || name.front() != '/')
        return std::nullopt;
    name.resize(static_cast<std::size_t>(n));
    if (OpenFolder(DirName(name), BaseName(name), &file, folder) == 0)
        return folder;
    return std::nullopt;
}

void SyncFolder(const Folder& folder) {
    Fd fd(openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        fsync(fd.Get()); // best effort: the rename itself has succeeded
}

std::atomic<unsigned> g_tempCounter{0};

// ".Unit.Txt.<pid>-<n>.tmp"
std::string TempName(const std::string& base) {
    return "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)) +
           ".tmp";
}

// The process id in a name TempName gives for `base`, or nothing for any other name.
std::optional<pid_t> TempNamePid(std::string_view entry, const std::string& base) {
    const std::string prefix = "." + base + ".";
    constexpr std::string_view suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size() || entry.substr(0, prefix.size()) != prefix ||
        entry.substr(entry.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 9 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(middle.substr(0, dash))));
}

// Removes the temporary files that saves of this user, killed part-way, left beside the file.
void RemoveAbandoned(const Folder& folder) {
    const int listFd = openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::optional<pid_t> pid = TempNamePid(entry->d_name, folder.name);
        // A save still running in another copy keeps its file.
        if (!pid || (*pid != getpid() && (kill(*pid, 0) == 0 || errno != ESRCH)))
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// A new file in a folder. Where the system allows it, the file has no name until Publish, so a save
// that is killed leaves nothing behind.
class TempFile final {
public:
    explicit TempFile(const Folder& folder) : m_folder(folder) {}
    ~TempFile() {
        m_fd.Close();
        if (!m_name.empty())
            unlinkat(m_folder.fd.Get(), m_name.c_str(), 0);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Returns the error number, or 0.
    int Open(mode_t mode) {
        // An unnamed file can only be named through /proc.
        if (access(FdPath(m_folder.fd.Get()).c_str(), F_OK) == 0) {
            m_fd = Fd(openat(m_folder.fd.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (m_fd)
                return 0;
            if (errno != EOPNOTSUPP && errno != EISDIR)
                return errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = TempName(m_folder.name);
            m_fd = Fd(openat(m_folder.fd.Get(), m_name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (m_fd)
                return 0;
            const int error = errno;
            m_name.clear();
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }
    int Get() const { return m_fd.Get(); }

    // Writes the whole content and makes it durable. Returns the error number, or 0.
    int Write(std::string_view content) {
        int error = WriteAll(m_fd.Get(), content, 0);
        if (error == 0 && fsync(m_fd.Get()) != 0)
            error = errno;
        return error;
    }

    // Gives the complete file the folder's name: in place of the entry there with `replace`, else only
    // where the name is free (EEXIST). Returns the error number, or 0.
    int Publish(bool replace) {
        const int dir = m_folder.fd.Get();
        const char* target = m_folder.name.c_str();
        if (m_name.empty()) {
            const std::string self = FdPath(m_fd.Get());
            if (!replace)
                return linkat(AT_FDCWD, self.c_str(), dir, target, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
            // A link cannot replace an entry, so the file takes a temporary name first; only a kill in the
            // moment between link and rename leaves that behind, for the next save to remove.
            const std::string name = TempName(m_folder.name);
            if (linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return errno;
            m_name = name;
        }
        if (replace ? renameat(dir, m_name.c_str(), dir, target) != 0
                    : linkat(dir, m_name.c_str(), dir, target, 0) != 0)
            return errno;
        if (!replace)
            unlinkat(dir, m_name.c_str(), 0);
        m_name.clear();
        return 0;
    }

private:
    const Folder& m_folder;
    Fd m_fd;
    std::string m_name; // empty while the file has no name of its own
};

std::optional<std::string> AttributeNames(int fd) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = flistxattr(fd, names.data(), names.size());
    if (got < 0)
        return std::nullopt;
    names.resize(static_cast<std::size_t>(got));
    return names;
}

// Gives `to` the extended attributes (access lists among them) of `from`, and no others.
bool CopyExtendedAttributes(int from, int to) {
    const std::optional<std::string> names = AttributeNames(from);
    const std::optional<std::string> inherited = AttributeNames(to);
    if (!names || !inherited)
        return false;
    for (std::size_t at = 0; at < inherited->size(); at += std::strlen(inherited->c_str() + at) + 1) {
        const char* name = inherited->c_str() + at;
        if (fgetxattr(from, name, nullptr, 0) < 0 && fremovexattr(to, name) != 0)
            return false;
    }
    for (std::size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
        const char* name = names->c_str() + at;
        const ssize_t size = fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return false;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file the old one's owner, group, mode and extended attributes; false when the system
// does not allow all of them (another user's file, a group this user is not in).
bool TakeAttributes(int to, int from, const struct stat& old) {
    (void)!fchown(to, old.st_uid, old.st_gid);
    (void)!fchmod(to, old.st_mode & 07777);
    if (!CopyExtendedAttributes(from, to))
        return false;
    struct stat now {};
    return fstat(to, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

void RewriteLocked(int fd, std::string_view content);

// An existing file, opened for reading and writing under its lock: replaced where its attributes can
// be kept, else rewritten.
void ReplaceOpenFile(const std::string& path, int fd, const struct stat& old, std::string_view content) {
    // A second name of the file (a hard link) would keep the old content after a replacement.
    const std::optional<Folder> folder =
        old.st_nlink == 1 ? FolderOfOpenFile(path, fd, old) : std::optional<Folder>();
    if (!folder)
        return RewriteLocked(fd, content);
    RemoveAbandoned(*folder);
    TempFile temp(*folder);
    if (const int error = temp.Open(0600); error != 0) {
        if (Refused(error))
            return RewriteLocked(fd, content);
        ThrowIoError(error);
    }
    if (!TakeAttributes(temp.Get(), fd, old))
        return RewriteLocked(fd, content);
    if (const int error = temp.Write(content); error != 0)
        ThrowIoError(error);
    if (const int error = temp.Publish(true); error != 0) {
        // A file mounted on its own, or a sticky folder, refuses the rename but may allow writing.
        if (Refused(error) || error == EBUSY || error == EXDEV)
            return RewriteLocked(fd, content);
        ThrowIoError(error);
    }
    SyncFolder(*folder);
}

void CreateFile(const std::string& path, std::string_view content) {
    Folder folder;
    if (const int error = OpenFolder(DirName(path), BaseName(path), nullptr, folder); error != 0)
        ThrowIoError(error);
    RemoveAbandoned(folder);
    TempFile temp(folder);
    if (const int error = temp.Open(0666); error != 0)
        ThrowIoError(error);
    if (const int error = temp.Write(content); error != 0)
        ThrowIoError(error);
    const int error = temp.Publish(false);
    if (error == 0) {
        SyncFolder(folder);
        return;
    }
    if (error != EEXIST)
        ThrowIoError(error);
    // The name is a link to a missing file (or a file came meanwhile): the kernel follows the link and
    // creates its target, where its protections allow.
    struct stat st {};
    const Fd fd = OpenLocked(path, O_CREAT, st);
    ReplaceOpenFile(path, fd.Get(), st, content);
}

} // namespace

std::string IoErrorMessage(int error) {
    switch (error) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

void ReplaceFileContent(const std::string& path, std::string_view content) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return CreateFile(path, content);
        ThrowIoError(errno);
    }
    if (S_ISDIR(st.st_mode))
        ThrowIoError(EISDIR);
    if (!S_ISREG(st.st_mode))
        ThrowIoError(EACCES); // a device or pipe is not a table file
    // The file's own permissions decide whether it may change, whatever its folder allows.
    const Fd fd = OpenLocked(path, 0, st);
    ReplaceOpenFile(path, fd.Get(), st, content);
}

void RewriteInPlace(const std::string& path, std::string_view content) {
    struct stat st {};
    Fd fd = OpenLocked(path, 0, st);
    RewriteLocked(fd.Get(), content);
    if (const int error = fd.Close(); error != 0)
        ThrowIoError(error);
}

namespace {

// The in-place rewrite of a file open for reading and writing under its exclusive lock.
void RewriteLocked(int fd, std::string_view content) {
    if (const int error = posix::SettleLocked(fd); error != 0)
        ThrowIoError(error);

    std::string old;
    if (lseek(fd, 0, SEEK_SET) != 0)
        ThrowIoError(errno);
    if (const int error = posix::ReadAll(fd, old); error != 0)
        ThrowIoError(error);
    if (old == content)
        return;

    const journal::Layout layout = journal::Plan(old, content);
    // Reserve the blocks first so that running out of space shows before anything is written.
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(layout.FileSize())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        ThrowIoError(errno);

    // The trailer first: from then on every state of the file is one the next load settles, or, should
    // anyone else change the file, one it leaves alone.
    int error = WriteAll(fd, journal::Trailer(layout), static_cast<off_t>(layout.trailerAt));
    if (error == 0)
        error = WriteAll(fd, std::string_view(&kCtrlZ, 1), static_cast<off_t>(old.size()));
    if (error == 0)
        error = WriteAll(fd, content, static_cast<off_t>(layout.copyAt));
    if (error == 0)
        error = WriteAll(fd, old, static_cast<off_t>(layout.OldCopyAt()));
    if (error == 0)
        error = Sync(fd);
    if (error != 0) {
        // Nothing of the old content was touched.
        if (ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            fsync(fd);
        ThrowIoError(error);
    }

    std::string over(content);
    over.push_back(kCtrlZ);
    error = WriteAll(fd, over, 0);
    if (error == 0)
        error = Sync(fd);
    if (error != 0) {
        // The old bytes fit in the blocks the file already had; until they are back, the copy stands.
        old.push_back(kCtrlZ);
        if (WriteAll(fd, old, 0) == 0 && fsync(fd) == 0 &&
            ftruncate(fd, static_cast<off_t>(old.size() - 1)) == 0)
            fsync(fd);
        ThrowIoError(error);
    }
    if (ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        ThrowIoError(errno); // the new content stands; the next load cuts the rest
    if (const int syncError = Sync(fd); syncError != 0)
        ThrowIoError(syncError);
}

} // namespace

} // namespace tavrin
