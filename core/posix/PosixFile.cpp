/*
 * Reads a table file through its descriptor, retries reads and lock attempts that a signal
 * interrupts, and detects a save that stopped part-way. A load takes the lock first, then asks
 * StoppedSave for a layout; with one it calls ReadStoppedSave, without one ReadAll.
 */
#include "core/posix/PosixFile.h"

#include "core/FileReplace.h"
#include "core/UnitFile.h"

#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tavrin::posix {

int ReadAll(int fd, std::string& data, std::optional<char> stopAt) {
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
        // Only the new block is searched, so a stop byte already in `data` on entry does not
        // count.
        const std::size_t before = data.size();
        data.append(buffer, static_cast<std::size_t>(n));
        if (stopAt && data.find(*stopAt, before) != std::string::npos)
            return 0;
    }
}

int ReadAt(int fd, std::string& data, std::uint64_t offset, std::uint64_t size) {
    data.assign(size, '\0');
    std::size_t done = 0;
    // pread may return less than asked, and it leaves the descriptor's position alone, so a later
    // ReadAll still starts at byte 0.
    while (done < data.size()) {
        const ssize_t n =
            pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // shorter than its trailer says: changed meanwhile
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::optional<journal::Layout> StoppedSave(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::string last;
    // The size test must come first: the subtraction is unsigned and would wrap for a shorter
    // file.
    if (size < journal::kTrailerSize ||
        ReadAt(fd, last, size - journal::kTrailerSize, journal::kTrailerSize) != 0)
        return std::nullopt;
    return journal::ReadTrailer(last, size);
}

int ReadStoppedSave(int fd, const journal::Layout& layout, std::string& file) {
    // Checked before ReadAt, which allocates the full size up front.
    if (layout.newSize > kMaxTableFileSize || layout.oldSize > kMaxTableFileSize)
        return EFBIG;
    return ReadAt(fd, file, 0, layout.FileSize());
}

int LockFile(int fd, int operation) {
    const auto deadline = std::chrono::steady_clock::now() + kFileLockWait;
    for (;;) {
        // A blocking flock has no timeout, so it is polled without blocking, at least once, until
        // the deadline.
        if (flock(fd, operation | LOCK_NB) == 0)
            return 0;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace tavrin::posix
