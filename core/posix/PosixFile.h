#pragma once

#include "core/SaveJournal.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

// The POSIX file calls the table file's reading and the in-place rewrite share.
namespace tavrin::posix {

// Owns a file descriptor and closes it once, when it goes out of scope or by Close.
class Fd final {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Closes now; returns the error a close can report (a delayed write error), or 0.
    int Close() {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    void Reset() {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = -1;
    }
    int m_fd = -1;
};

// Reads from the descriptor's position to its end, appended to `data`; with `stopAt`, only up to the
// block that holds that byte (nothing after a text file's end marker is needed). 0 or the error
// number, with what was read so far in `data`.
int ReadAll(int fd, std::string& data, std::optional<char> stopAt = std::nullopt);

// Reads exactly `size` bytes at `offset` into `data`: 0 or the error number.
int ReadAt(int fd, std::string& data, std::uint64_t offset, std::uint64_t size);

// The layout of an in-place save that stopped part-way in the file, or nothing.
std::optional<journal::Layout> StoppedSave(int fd);

// Reads such a file whole into `file`; EFBIG when either of its contents is beyond any table's size.
// 0 or the error number.
int ReadStoppedSave(int fd, const journal::Layout& layout, std::string& file);

// Takes the file's lock (flock; LOCK_SH to read, LOCK_EX to write or settle), waiting up to
// kFileLockWait for a copy that holds it. 0, EWOULDBLOCK when the wait ran out, or the error number.
int LockFile(int fd, int operation);

// Settles a save that stopped part-way in the file open for reading and writing on `fd`, whose
// exclusive lock the caller holds: finishes the copy or cuts the file back, or leaves a file that
// no stopped save of it explains. 0 or the error number, with the file left for the next settling.
int SettleLocked(int fd);

} // namespace tavrin::posix
