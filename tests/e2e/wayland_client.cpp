// Another program's window on a Wayland compositor, for the end-to-end tests: it reports on
// standard output when it gains or loses the focus and when a key reaches it ("key"), and on
// "token" (a line on standard input)
// asks the compositor for an activation token tied to the last key it received, as a launcher does,
// and prints it as "token <text>" ("token" alone when the compositor gave none).
#include "platform/WindowActivation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSocketNotifier>
#include <QWindow>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class KeyReporter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            Say("key");
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("wayland_client"));
    QLabel window(QStringLiteral("another program"));
    window.setWindowTitle(QStringLiteral("cover"));
    window.resize(900, 700);
    KeyReporter keys;
    window.installEventFilter(&keys);
    window.show();

    QObject::connect(window.windowHandle(), &QWindow::activeChanged, &window,
                     [&] { Say(window.windowHandle()->isActive() ? "active" : "inactive"); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buf, static_cast<size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "token") {
                const std::string token = tavrin::platform::NewActivationToken(window.windowHandle());
                Say(token.empty() ? "token" : "token " + token);
            }
        }
    });
    return QApplication::exec();
}
