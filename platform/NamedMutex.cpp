/*
 * Turns an exclusive flock on a file into a mutex with a timeout. Wait() polls the lock on a local
 * descriptor and stores it in m_fd only once the lock is held, so an open m_fd means ownership.
 * Release(), which the destructor also calls, gives the lock up by closing that descriptor.
 */
#include "platform/NamedMutex.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tavrin::platform {

namespace {
// Short enough that a waiter notices a release at once in human terms, long enough not to burn a core.
constexpr std::chrono::milliseconds kPollInterval{10};
} // namespace

NamedMutex::NamedMutex(std::string name) : m_name(std::move(name)) {}

NamedMutex::~NamedMutex() {
    Release();
}

NamedMutex::WaitResult NamedMutex::Wait(std::chrono::milliseconds timeout) {
    if (Owned())
        return WaitResult::Acquired;
    if (m_name.empty())
        return WaitResult::Failed;
    const int fd =
        ::open(m_name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return WaitResult::Failed;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // LOCK_NB makes a held lock fail with EWOULDBLOCK rather than block past the deadline. The
        // lock is tried before the clock is read, so a zero timeout still gets one attempt.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return WaitResult::Acquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return WaitResult::Failed;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            ::close(fd);
            return WaitResult::TimedOut;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
}

void NamedMutex::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace tavrin::platform
