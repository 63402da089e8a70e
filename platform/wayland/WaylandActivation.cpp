/*
 * Speaks xdg-activation-v1 over a connection that the toolkit also reads, using a private event
 * queue. On() creates the single Activation, whose constructor asks for the registry; Bound() then
 * waits for the globals, after which tokens can be requested and spent. RequestToken() and Sync()
 * both hand WaitFor() a flag that a listener sets during dispatch on the calling thread. Those
 * flags live on the caller's stack, so the proxy reporting to them has to be gone before the
 * function returns.
 */
#include "platform/wayland/WaylandActivation.h"

#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace tavrin::platform::wayland {

namespace {

// The library aborts on an event whose listener entry is null, so events of no interest still get
// an empty handler.
void OnSeatCapabilities(void*, wl_seat*, std::uint32_t) {}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{OnSeatCapabilities, OnSeatName};

// Keeps the first activation global and the first seat announced; later ones are ignored. Both are
// bound at version 1, so no events added by later versions arrive.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* bound = static_cast<Globals*>(data);
    if (!bound->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        bound->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    } else if (!bound->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
        bound->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(bound->seat, &kSeatListener, nullptr);
    }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// A callback fires once and is destroyed here, which is why Sync() destroys it only when the wait
// fails.
void OnSynced(void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener{OnSynced};

struct TokenReply {
    std::string token;
    bool done = false;
};
void OnTokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    auto* reply = static_cast<TokenReply*>(data);
    // The string belongs to the event and is valid only during this handler, so it is copied.
    reply->token = token;
    reply->done = true;
}
const xdg_activation_token_v1_listener kTokenListener{OnTokenDone};

// The compositor answers the first questions at once; this only bounds a compositor that hangs.
constexpr std::chrono::seconds kBindTimeout{2};

} // namespace

Activation* Activation::On(wl_display* display) {
    // One connection per process: the toolkit's, which lives until the process ends.
    static Activation* const instance = display ? new Activation(display) : nullptr;
    // An instance that is not bound yet is kept, and the next call resumes its wait instead of
    // starting a new registry.
    return instance && instance->Bound() ? instance : nullptr;
}

Activation::Activation(wl_display* display) : m_display(display), m_queue(wl_display_create_queue(display)) {
    // The registry is created through the wrapper so that it sits on m_queue from birth. Moving it
    // there afterwards would leave a gap in which the toolkit's thread could receive its first
    // events on the default queue.
    wl_display* wrapper = Wrapper();
    m_registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(m_registry, &kRegistryListener, &m_globals);
}

// A non-null m_registry means the list of globals is still awaited. Once it is destroyed, later
// calls answer from m_globals without a round trip.
bool Activation::Bound() {
    // Once a sync sent after the registry request is answered, every global has been announced.
    if (m_registry && Sync(kBindTimeout)) {
        wl_registry_destroy(m_registry);
        m_registry = nullptr;
    }
    return !m_registry && m_globals.activation;
}

std::string Activation::RequestToken(wl_surface* surface, std::optional<std::uint32_t> serial,
                                     const std::string& appId, std::chrono::milliseconds timeout) {
    // No wrapper is needed: a new proxy takes its parent's queue, and m_globals.activation got
    // m_queue from the registry.
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(m_globals.activation);
    TokenReply reply;
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &reply);
    if (serial && m_globals.seat)
        xdg_activation_token_v1_set_serial(request, *serial, m_globals.seat);
    if (!appId.empty())
        xdg_activation_token_v1_set_app_id(request, appId.c_str());
    if (surface)
        xdg_activation_token_v1_set_surface(request, surface);
    xdg_activation_token_v1_commit(request);
    // The result can be ignored, because reply.token stays empty unless the answer arrived.
    WaitFor(reply.done, std::chrono::steady_clock::now() + timeout);
    // Destroying it unanswered is allowed: a late answer is then dropped by the library.
    xdg_activation_token_v1_destroy(request);
    // The destroy request is only buffered, and no further wait follows here to send it.
    wl_display_flush(m_display);
    return reply.token;
}

// The caller must release the result with wl_proxy_wrapper_destroy. Objects already created
// through it keep their queue.
wl_display* Activation::Wrapper() const {
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(m_display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), m_queue);
    return wrapper;
}

bool Activation::Sync(std::chrono::milliseconds timeout) {
    wl_display* wrapper = Wrapper();
    wl_callback* callback = wl_display_sync(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    bool synced = false;
    wl_callback_add_listener(callback, &kSyncListener, &synced);
    if (WaitFor(synced, std::chrono::steady_clock::now() + timeout))
        return true;
    // Unanswered: the listener must not outlive `synced`.
    wl_callback_destroy(callback);
    return false;
}

void Activation::Activate(const std::string& token, wl_surface* surface) {
    xdg_activation_v1_activate(m_globals.activation, token.c_str(), surface);
    wl_display_flush(m_display);
}

bool Activation::WaitFor(const bool& done, std::chrono::steady_clock::time_point deadline) {
    // The toolkit reads the same connection from its own thread; prepare, read and cancel keep the
    // two readers in step, and events for this queue land here whoever reads them.
    while (!done) {
        // A non-zero result means this queue already holds events. They must be dispatched before
        // reading, and they may set `done`, so the loop tests it again instead of polling for data
        // that has already come.
        if (wl_display_prepare_read_queue(m_display, m_queue) != 0) {
            if (wl_display_dispatch_queue_pending(m_display, m_queue) < 0)
                return false;
            continue;
        }
        // EAGAIN means the socket's send buffer is full; the wait goes on and the flush is retried
        // next round. After a successful prepare, each way out must read or cancel, or the other
        // reading thread would wait forever.
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            return false;
        }
        // The cast drops fractions, so 0.6 ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(m_display);
            return false;
        }
        pollfd p{wl_display_get_fd(m_display), POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        // On a timeout or an interrupted poll the loop starts over, and the deadline check above
        // decides whether to stop.
        if (rc <= 0) {
            wl_display_cancel_read(m_display);
            if (rc < 0 && errno != EINTR)
                return false;
            continue;
        }
        // This reads events for all queues from the socket, but the dispatch below runs only those
        // on m_queue.
        if (wl_display_read_events(m_display) < 0)
            return false;
        if (wl_display_dispatch_queue_pending(m_display, m_queue) < 0)
            return false;
    }
    return true;
}

} // namespace tavrin::platform::wayland
