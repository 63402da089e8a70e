/*
 * Carries activation tokens between the environment, the compositor and this program's windows. A
 * token read by TakeLaunchToken() can be handed to ActivateWindow(), which falls back on
 * requesting one through OwnToken(); NewActivationToken() uses the same request to get a token for
 * another program. The Wayland paths check OnWayland() first, because the native resources are
 * cast to Wayland types unchecked. Built without TAVRIN_HAVE_WAYLAND, they do nothing or return an
 * empty token.
 */
#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

#include <chrono>
#include <cstdlib>

#ifdef TAVRIN_HAVE_WAYLAND
#include "platform/wayland/WaylandActivation.h"

#include <qpa/qplatformnativeinterface.h>
#endif

namespace tavrin::platform {

namespace {

// A compositor that answers at all answers within a frame or two; these only bound one that hangs,
// with room for a machine that is busy.
constexpr std::chrono::milliseconds kTokenTimeout{3000};

#ifdef TAVRIN_HAVE_WAYLAND
QPlatformNativeInterface* Native() {
    return QGuiApplication::platformNativeInterface();
}

wayland::Activation* Protocol() {
    QPlatformNativeInterface* native = Native();
    if (!native)
        return nullptr;
    return wayland::Activation::On(
        static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")));
}

wl_surface* SurfaceOf(QWindow* window) {
    // handle() is null until the window has been created on the platform, and before that there is
    // no surface to look up.
    if (!window || !window->handle())
        return nullptr;
    return static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", window));
}

// The serial of the last key, button or pointer entry; meaningful only where a seat exists (the
// toolkit looks it up on its first seat without checking there is one).
std::optional<std::uint32_t> LastInputSerial(const wayland::Activation& protocol) {
    if (!protocol.HasSeat())
        return std::nullopt;
    // The toolkit returns the serial as the pointer's own value, not as an address to read, hence
    // the cast through an integer.
    return static_cast<std::uint32_t>(
        reinterpret_cast<quintptr>(Native()->nativeResourceForIntegration("serial")));
}

std::string OwnToken(wayland::Activation& protocol, wl_surface* surface) {
    return protocol.RequestToken(surface, LastInputSerial(protocol),
                                 QGuiApplication::desktopFileName().toStdString(), kTokenTimeout);
}
#endif

} // namespace

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SyncWithCompositor() {
#ifdef TAVRIN_HAVE_WAYLAND
    if (!OnWayland())
        return;
    if (wayland::Activation* protocol = Protocol())
        protocol->Sync(kTokenTimeout);
#endif
}

std::string TakeLaunchToken() {
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token && *token) {
        // Copied before unsetenv, since getenv points into the environment entry that is about to
        // be removed.
        std::string taken(token);
        ::unsetenv("XDG_ACTIVATION_TOKEN");
        // A malformed token has still been removed, and it yields an empty result without trying
        // DESKTOP_STARTUP_ID.
        return IsActivationToken(taken) ? taken : std::string();
    }
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id && IsActivationToken(id))
        return id;
    return {};
}

bool IsActivationToken(std::string_view token) {
    if (token.empty() || token.size() > 255)
        return false;
    for (const char c : token) {
        // The range excludes the space (0x20) and DEL (0x7f). Bytes from 0x80 up fail whether char
        // is signed (negative, below 0x21) or unsigned (above 0x7e).
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

void ActivateWindow(QWindow* window, const std::string& token) {
#ifdef TAVRIN_HAVE_WAYLAND
    if (!OnWayland())
        return;
    wayland::Activation* protocol = Protocol();
    wl_surface* surface = SurfaceOf(window);
    if (!protocol || !surface)
        return;
    const std::string use = IsActivationToken(token) ? token : OwnToken(*protocol, surface);
    if (!use.empty())
        protocol->Activate(use, surface);
#else
    (void)window;
    (void)token;
#endif
}

std::string NewActivationToken(QWindow* window) {
#ifdef TAVRIN_HAVE_WAYLAND
    if (!OnWayland())
        return {};
    wayland::Activation* protocol = Protocol();
    if (!protocol)
        return {};
    // The surface may be null here; the token is then requested without naming one.
    return OwnToken(*protocol, SurfaceOf(window));
#else
    (void)window;
    return {};
#endif
}

} // namespace tavrin::platform
