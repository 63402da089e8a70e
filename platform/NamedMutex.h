#pragma once

#include <chrono>
#include <string>

namespace tavrin::platform {

// A mutex shared between processes by name: a lock (flock) on the file of that name, which the
// owner holds open. The kernel gives the lock up when the owner ends for any reason, so a copy that
// dies while holding it never blocks the next one (the "abandoned" case). The file lives in a folder
// only this user can enter (SessionScopedName), so no other user can hold it.
class NamedMutex final {
public:
    enum class WaitResult {
        Acquired, // this object now owns the mutex
        TimedOut, // another owner kept it for the whole wait
        Failed    // the mutex cannot be used here (no name, no folder); callers go on without it
    };

    // Opening takes nothing on this platform; the name (a path) is only used by Wait().
    explicit NamedMutex(std::string name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Blocks (no event processing) until the mutex is owned or `timeout` has passed, polling the lock.
    WaitResult Wait(std::chrono::milliseconds timeout);
    // Gives up ownership; nothing happens when it is not owned.
    void Release();
    bool Owned() const { return m_fd >= 0; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    int m_fd = -1;
};

} // namespace tavrin::platform
