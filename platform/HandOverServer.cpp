#include "platform/HandOverServer.h"

#include "platform/LocalSocket.h"
#include "platform/WindowActivation.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::platform {

namespace {
// "raise\n", or "raise <token>\n" from a copy that was given an activation token.
constexpr std::string_view kRequest = "raise";
constexpr char kDone[] = "done\n";
constexpr char kNone[] = "none\n";
// A request is one line of at most a verb and a token; anything longer is not from a copy of this program.
constexpr std::size_t kMaxLine = 300;

std::string RequestLine(const std::string& token) {
    std::string line(kRequest);
    if (IsActivationToken(token)) {
        line += ' ';
        line += token;
    }
    line += '\n';
    return line;
}

// The token of a request line (empty for a plain "raise"), or nothing when the line is no request.
std::optional<std::string> ParseRequest(std::string_view line) {
    if (line.empty() || line.back() != '\n')
        return std::nullopt;
    line.remove_suffix(1);
    if (line == kRequest)
        return std::string();
    if (line.substr(0, kRequest.size()) != kRequest || line.size() <= kRequest.size() + 1 ||
        line[kRequest.size()] != ' ')
        return std::nullopt;
    const std::string_view token = line.substr(kRequest.size() + 1);
    if (!IsActivationToken(token))
        return std::nullopt;
    return std::string(token);
}
} // namespace

std::string HandOverName(std::string_view windowClass, std::string_view title) {
    std::string base(windowClass);
    base += ':';
    base += title;
    return SessionScopedName(base);
}

HandOverServer::HandOverServer(const std::string& name,
                               std::function<bool(const std::string& token)> bringForward, QObject* parent)
    : QObject(parent), m_bringForward(std::move(bringForward)) {
    // A socket file left by a copy that ended is replaced; one a live copy answers at is not.
    const int fd = ListenLocal(name);
    if (fd < 0)
        return;
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    m_listening = fd;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) {
        m_path = name;
        m_inode = st.st_ino;
    }
    // Plain sockets watched by the event loop: the toolkit's network module would be loaded at every
    // start for one line a year.
    m_incoming = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_incoming, &QSocketNotifier::activated, this, &HandOverServer::acceptPending);
}

HandOverServer::~HandOverServer() {
    // A connection still open is a notifier still enabled; an answered one has closed its socket.
    for (QSocketNotifier* open : findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
        if (open != m_incoming && open->isEnabled())
            ::close(static_cast<int>(open->socket()));
    if (m_listening >= 0)
        ::close(m_listening);
    // The name goes with the window; a file another copy has put there since stays.
    struct stat st {};
    if (!m_path.empty() && ::lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode)
        ::unlink(m_path.c_str());
}

bool HandOverServer::IsListening() const {
    return m_listening >= 0;
}

void HandOverServer::acceptPending() {
    for (;;) {
        const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: none left; anything else: try again at the next notice
        }
        // Only copies run by this user may move its window (root can enter any folder).
        if (PeerUid(fd) != ::geteuid()) {
            ::close(fd);
            continue;
        }
        serve(fd);
    }
}

void HandOverServer::serve(int fd) {
    auto* readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto line = std::make_shared<std::string>();
    connect(readable, &QSocketNotifier::activated, this, [this, fd, readable, line] {
        const auto end = [fd, readable] {
            readable->setEnabled(false);
            readable->deleteLater();
            ::close(fd);
        };
        char buf[kMaxLine + 1];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) { // hung up, or broken
                end();
                return;
            }
            line->append(buf, static_cast<std::size_t>(n));
            if (line->find('\n') != std::string::npos || line->size() > kMaxLine)
                break;
        }
        const std::size_t newline = line->find('\n');
        if (newline == std::string::npos) {
            if (line->size() > kMaxLine)
                end();
            return; // the rest of the line is still on its way
        }
        if (const auto token = ParseRequest(std::string_view(*line).substr(0, newline + 1))) {
            const char* reply = m_bringForward(*token) ? kDone : kNone;
            // A few bytes on a fresh connection: they fit in the socket's buffer at once.
            [[maybe_unused]] const ssize_t sent = ::send(fd, reply, std::strlen(reply), MSG_NOSIGNAL);
        }
        end();
    });
}

bool HandOverServed(const std::string& name) {
    const int fd = ConnectLocal(name);
    if (fd < 0)
        return false;
    const bool ours = PeerUid(fd) == ::geteuid();
    ::close(fd);
    return ours;
}

HandOverResult RequestHandOver(const std::string& name, std::chrono::milliseconds replyTimeout,
                               const std::string& token) {
    const int fd = ConnectLocal(name);
    if (fd < 0)
        return HandOverResult::NoRunningCopy;
    // Another user's socket in the place of the name is not our running copy.
    if (PeerUid(fd) != ::geteuid()) {
        ::close(fd);
        return HandOverResult::NoRunningCopy;
    }
    const std::string request = RequestLine(token);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        // The other end is already gone: a copy on its way out, which will not come forward.
        ::close(fd);
        return HandOverResult::NoRunningCopy;
    }

    std::string reply;
    bool hungUp = false;
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    while (reply.find('\n') == std::string::npos && reply.size() < kMaxLine) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            break;
        char buf[kMaxLine];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            hungUp = true;
            break;
        }
        reply.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (reply == kNone)
        return HandOverResult::NoRunningCopy;
    // Hanging up without a word is what a copy whose window is closing does; ending here as well
    // would leave no copy running. Only silence (a busy copy) still counts as found.
    if (reply.empty() && hungUp)
        return HandOverResult::NoRunningCopy;
    return HandOverResult::HandedOver;
}

} // namespace tavrin::platform
