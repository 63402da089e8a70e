#include "NamedMutex.h"

#include "AbstractSocket.h"

#include <cerrno>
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
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        m_fd = BindAbstract(m_name, false);
        if (m_fd >= 0)
            return WaitResult::Acquired;
        if (errno != EADDRINUSE)
            return WaitResult::Failed;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return WaitResult::TimedOut;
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
