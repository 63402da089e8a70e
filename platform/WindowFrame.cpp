#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef TAVRIN_HAVE_XCB
#include "platform/x11/X11Windows.h"
#endif

namespace tavrin::platform {

std::optional<FrameExtents> WindowManagerFrame(QWindow& window) {
#ifdef TAVRIN_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A manager answers within a few milliseconds; a window shown a little off centre is better
        // than a program that waits on a manager that never answers.
        constexpr std::chrono::milliseconds kWait{250};
        return x11::AskFrameExtents(static_cast<std::uint32_t>(window.winId()), kWait);
    }
#endif
    Q_UNUSED(window);
    return std::nullopt;
}

} // namespace tavrin::platform
