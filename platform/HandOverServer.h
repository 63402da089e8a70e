#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

class QSocketNotifier;

namespace tavrin::platform {

// A running copy's main window can be found by its window class and title: while it exists it
// serves a local socket named from both, in the user's runtime folder. A later copy connects and asks
// it to come forward.

// The session-scoped socket path for a window of `windowClass` titled `title` (empty without a
// runtime folder).
std::string HandOverName(std::string_view windowClass, std::string_view title);

class HandOverServer final : public QObject {
public:
    // `bringForward` runs on the GUI thread for each request from a copy of the same user, with the
    // activation token that copy was started with (empty when it had none); it returns false when the
    // window no longer answers to the name (the asking copy then goes on starting).
    HandOverServer(const std::string& name, std::function<bool(const std::string& token)> bringForward,
                   QObject* parent);
    ~HandOverServer() override;

    // False when the name is taken (another copy serves it) or sockets are unavailable.
    bool IsListening() const;

private:
    void acceptPending();
    // One request line from a connected copy; the connection ends once it is answered.
    void serve(int fd);

    int m_listening = -1;
    QSocketNotifier* m_incoming = nullptr;
    std::function<bool(const std::string& token)> m_bringForward;
    std::string m_path; // the socket file this server made, removed with it
    ino_t m_inode = 0;
};

enum class HandOverResult {
    NoRunningCopy, // nobody serves the name, or the window there no longer qualifies
    HandedOver     // a running copy was found and asked to come forward
};

// Whether a copy of this user serves `name` now; it asks nothing of that copy.
bool HandOverServed(const std::string& name);

// Blocking, without an event loop: connects, sends the request (with `token`, this copy's activation
// token, when it is a valid one) and waits up to `replyTimeout` for the answer. A copy that was found
// but does not answer in time still counts as found; one that hangs up without answering (its window
// is closing) does not.
HandOverResult RequestHandOver(const std::string& name, std::chrono::milliseconds replyTimeout,
                               const std::string& token = {});

} // namespace tavrin::platform
