#include "app/StartUp.h"

#include "platform/HandOverServer.h"
#include "platform/LocalSocket.h"
#include "platform/NamedMutex.h"
#include "platform/WindowActivation.h"
#include "ui/Looks.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace tavrin::app {

namespace {

constexpr char kStartupMutexName[] = "SingleInstanceProgramHMutex";
constexpr std::chrono::milliseconds kMutexWait{10000};
// The running copy answers within one turn of its event loop; a copy that is busy longer is
// still the running copy, and this one ends anyway.
constexpr std::chrono::milliseconds kHandOverReply{3000};

std::string MainWindowHandOverName(const QString& title) {
    return platform::HandOverName(kMainWindowClass, title.toStdString());
}

// Ends this copy at once, like ending the process from inside start-up: no window of this copy
// exists yet, and running the destructors of a half-started program buys nothing.
[[noreturn]] void EndThisCopy() {
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

platform::NamedMutex& StartupMutex() {
    static platform::NamedMutex mutex(platform::SessionScopedName(kStartupMutexName));
    return mutex;
}

void CheckPrevInstance(const std::string& launchToken, QWidget* splash) {
    if (StartupMutex().Wait(kMutexWait) == platform::NamedMutex::WaitResult::TimedOut)
        EndThisCopy();
    // Acquired, or unusable: either way look for a running copy and otherwise go on.
    const std::string name = MainWindowHandOverName(ui::kAppTitle);
    // The splash took the keyboard when it appeared, and a Wayland compositor may weigh the token
    // against who has the keyboard when the running copy spends it: hand the keyboard back first.
    const bool stepAside =
        splash && splash->isVisible() && platform::OnWayland() && platform::HandOverServed(name);
    if (stepAside) {
        splash->hide();
        platform::SyncWithCompositor();
    }
    if (platform::RequestHandOver(name, kHandOverReply, launchToken) == platform::HandOverResult::HandedOver)
        EndThisCopy(); // the mutex goes with the process; a waiting copy then acquires it at once
    if (splash && !splash->isVisible())
        ShowAndPaint(*splash); // the running copy was closing: this copy goes on starting
}

bool ShowsSplash() {
    return !platform::OnWayland() || !platform::HandOverServed(MainWindowHandOverName(ui::kAppTitle));
}

bool ServeHandOver(QWidget& mainWindow) {
    const QString title = mainWindow.windowTitle();
    QWidget* window = &mainWindow;
    auto* server = new platform::HandOverServer(
        MainWindowHandOverName(title),
        [window, title](const std::string& token) {
            // Only a window that still carries the title it is found by counts as the running copy.
            if (window->windowTitle() != title)
                return false;
            RestoreOrRaise(*window, token);
            return true;
        },
        &mainWindow);
    return server->IsListening();
}

void RestoreOrRaise(QWidget& window, const std::string& token) {
    if (window.isMinimized())
        window.showNormal();
    // An open modal dialog is what the user must see, over the main window that comes forward with it:
    // raising the main window alone would hide the dialog, raising the dialog alone leaves the window
    // behind whatever covered it.
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = &window;
    window.raise();
    front->raise();
    front->activateWindow();
    // A Wayland compositor neither lets a program raise itself nor reports it minimised; the token
    // does both (the toolkit's request above went unheard there, having none).
    platform::ActivateWindow(front->windowHandle(), token);
}

void ShowMainWindow(QWidget& window, const std::string& launchToken) {
    if (launchToken.empty() || !platform::OnWayland()) {
        window.show();
        return;
    }
    // A compositor acts on a token only for a window it has already been shown.
    ShowAndPaint(window);
    platform::ActivateWindow(window.windowHandle(), launchToken);
}

void ShowAndPaint(QWidget& window) {
    window.show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const QWindow* handle = window.windowHandle();
        if (!handle || handle->isExposed() || std::chrono::steady_clock::now() >= deadline)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    window.repaint();
    // Sends what was drawn to the display server now rather than at the first event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tavrin::app
