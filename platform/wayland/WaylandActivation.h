#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xdg_activation_v1;

namespace tavrin::platform::wayland {

// What the compositor announces that activation needs.
struct Globals {
    xdg_activation_v1* activation = nullptr;
    wl_seat* seat = nullptr;
};

// xdg-activation-v1 on the toolkit's own connection, with an event queue of its own so that the
// toolkit's dispatching never sees these objects and waiting here never runs the toolkit's events.
class Activation final {
public:
    // The protocol on `display`, bound once per process; null when the compositor lacks it, or has
    // not yet said whether it has it (a busy compositor: the next call asks again).
    static Activation* On(wl_display* display);

    // Whether the compositor has a seat, without which no input serial exists.
    bool HasSeat() const { return m_globals.seat != nullptr; }

    // Asks the compositor for a token; empty when it does not answer within `timeout`.
    std::string RequestToken(wl_surface* surface, std::optional<std::uint32_t> serial,
                             const std::string& appId, std::chrono::milliseconds timeout);

    void Activate(const std::string& token, wl_surface* surface);

    // Waits until the compositor has handled every request sent so far on the connection; false
    // when it has not answered within `timeout`.
    bool Sync(std::chrono::milliseconds timeout);

    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;

private:
    explicit Activation(wl_display* display);
    ~Activation() = default; // lives as long as the connection, which outlives every caller
    // Whether the protocol is bound, waiting a moment for the compositor's list of globals.
    bool Bound();
    // A proxy of the display whose new objects report to this queue.
    wl_display* Wrapper() const;
    // Dispatches this queue until `done` or the deadline; false at the deadline or on a broken connection.
    bool WaitFor(const bool& done, std::chrono::steady_clock::time_point deadline);

    wl_display* m_display;
    wl_event_queue* m_queue = nullptr;
    wl_registry* m_registry = nullptr; // until the compositor has listed its globals
    Globals m_globals;
};

} // namespace tavrin::platform::wayland
