/*
 * Saves content by writing it whole to a temporary file in the target's folder, syncing it and
 * renaming it over the target. Symlinks are resolved first, so that folder is the target's own and
 * not the link's. Where the folder refuses the new file or the rename, an existing target is
 * overwritten in place instead, with its old bytes held in memory to be put back if a write fails.
 * The helpers hand back errno values as plain ints, 0 for success, and these become an IoError
 * only once descriptors are closed.
 */
#include "FileReplace.h"

#include "Errors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at position 0 is the root folder itself: "/a" gives "/", where the substring would
    // be empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a symlink at the last component (also a dangling one), so that the target is
// replaced and the link is kept. Gives up after 40 links; opening then reports ELOOP.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(4096, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        // A result that fills the buffer may have been cut short, so it is not followed.
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size())
            return current;
        link.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "/a/b" pointing to "c" becomes
        // "/a/c".
        current = link.front() == '/' ? link : DirName(current) + "/" + link;
    }
    return current;
}

// Writes at explicit offsets and ignores the descriptor's position, so RewriteInPlace can write
// from 0 after ReadAll has moved to the end. Short writes continue from where they stopped.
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
        // No progress and no errno: reported as EIO, since retrying could loop forever.
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int ReadAll(int fd, std::string& data) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// Syncs the folder entry, so that a finished rename also survives a power cut.
void SyncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd); // best effort: the rename itself has succeeded
        close(fd);
    }
}

bool FolderRefused(int error) {
    return error == EACCES || error == EPERM;
}

// Together with the process id, keeps the temporary names of concurrent saves in one process
// apart.
std::atomic<unsigned> g_tempCounter{0};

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
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

void ThrowIoError(int error) {
    throw IoError(IoErrorMessage(error));
}

void ReplaceFileContent(const std::string& path, std::string_view content) {
    const std::string target = ResolveLinks(path);
    struct stat old {};
    bool exists = stat(target.c_str(), &old) == 0;
    // Only ENOENT means a file to create; with another error it is unknown what stands there.
    if (!exists && errno != ENOENT)
        ThrowIoError(errno);
    if (exists && S_ISDIR(old.st_mode))
        ThrowIoError(EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        ThrowIoError(EACCES); // a device or pipe is not a table file

    const std::string dir = DirName(target);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = dir + "/." + BaseName(target) + "." + std::to_string(getpid()) + "-" +
               std::to_string(g_tempCounter.fetch_add(1)) + ".tmp";
        // O_EXCL makes the open fail on a name already taken, even by a symlink. A replacement
        // stays private to its owner until the old mode is applied; a new file gets the usual 0666
        // less the umask.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd >= 0)
            break;
        const int error = errno;
        if (error == EEXIST && attempt < 100)
            continue;
        // Rewriting in place needs a file to open, so a missing target reports the error instead.
        if (exists && FolderRefused(error))
            return RewriteInPlace(target, content);
        ThrowIoError(error);
    }

    // Owner before mode: a change of owner can clear the set-user-ID and set-group-ID bits, which
    // fchmod then puts back.
    if (exists) {
        // Keep owner and permissions; failing here (no rights to give the file away) is harmless.
        if (old.st_uid != geteuid() || old.st_gid != getegid())
            (void)!fchown(fd, old.st_uid, old.st_gid);
        (void)!fchmod(fd, old.st_mode & 07777);
    }

    int error = WriteAll(fd, content, 0);
    // The data must be on disk before the rename, or a power cut could leave the target's name on
    // an incomplete file.
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    // Closes after a failure too, but keeps the first error.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        unlink(temp.c_str());
        // A file mounted on its own, or a sticky folder, refuses the rename but may allow writing.
        if (exists && (FolderRefused(error) || error == EBUSY || error == EXDEV))
            return RewriteInPlace(target, content);
        ThrowIoError(error);
    }
    // Writing failed before any rename, so the target still has its old content and only the
    // temporary file goes.
    if (error != 0) {
        unlink(temp.c_str());
        ThrowIoError(error);
    }
    SyncDirectory(dir);
}

void RewriteInPlace(const std::string& path, std::string_view content) {
    // O_RDWR because the old bytes are read back first; O_NONBLOCK keeps the open from waiting on
    // a pipe or device before the type check below.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowIoError(errno);
    // Never returns, since ThrowIoError throws; the checks below rely on that to stop.
    auto fail = [fd](int error) {
        close(fd);
        ThrowIoError(error);
    };
    struct stat st {};
    if (fstat(fd, &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode))
        fail(S_ISDIR(st.st_mode) ? EISDIR : EACCES);

    // The only copy of the old content during the overwrite, so it must be complete before the
    // first write.
    std::string old;
    if (const int error = ReadAll(fd, old); error != 0)
        fail(error);

    // Reserve the blocks first so that running out of space shows before anything is overwritten.
    if (content.size() > old.size() &&
        fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        fail(errno);

    int error = WriteAll(fd, content, 0);
    // Cuts only after the new bytes are written: 60 bytes over 100 fill 0 to 59, then the file
    // shrinks to 60.
    if (error == 0 && content.size() < old.size() && ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        error = errno;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (error != 0) {
        // The old bytes fit in the blocks the file already had.
        if (WriteAll(fd, old, 0) == 0 && ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            fsync(fd);
        // Reports the error that stopped the save, whatever the restoring did.
        fail(error);
    }
    // Throws directly because fail would close the descriptor a second time.
    if (close(fd) != 0)
        ThrowIoError(errno);
}

} // namespace tavrin
