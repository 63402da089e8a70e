/*
 * Lists, raises and restores X11 windows and reads their frame sizes through plain xcb. Each
 * public function builds a Connection for its own duration, checks valid(), and works through the
 * helpers that take it. Property reads are split into ask(), which queues a request, and take(),
 * which waits for the answer, so that many can share one round trip. Requests without an answer,
 * such as activation, are only buffered until xcb_flush. Windows belong to other programs and can
 * vanish at any moment, so a missing reply is treated as a missing property.
 */
#include "platform/x11/X11Windows.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace tavrin::platform::x11 {

namespace {

// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The values index both kAtomNames and Connection::m_atoms, so a new entry needs its name at the
// same position in the array below. AtomCount must stay last, as it gives both arrays their size.
enum Atom : std::size_t {
    NetClientListStacking,
    NetClientList,
    NetWmName,
    Utf8String,
    CompoundText,
    NetWmState,
    NetWmStateHidden,
    WmState,
    NetActiveWindow,
    NetSupportingWmCheck,
    NetSupported,
    NetFrameExtents,
    NetRequestFrameExtents,
    AtomCount
};

constexpr std::array<const char*, AtomCount> kAtomNames = {"_NET_CLIENT_LIST_STACKING",
                                                           "_NET_CLIENT_LIST",
                                                           "_NET_WM_NAME",
                                                           "UTF8_STRING",
                                                           "COMPOUND_TEXT",
                                                           "_NET_WM_STATE",
                                                           "_NET_WM_STATE_HIDDEN",
                                                           "WM_STATE",
                                                           "_NET_ACTIVE_WINDOW",
                                                           "_NET_SUPPORTING_WM_CHECK",
                                                           "_NET_SUPPORTED",
                                                           "_NET_FRAME_EXTENTS",
                                                           "_NET_REQUEST_FRAME_EXTENTS"};

// The value of the first WM_STATE field for a minimised window, as ICCCM defines it.
constexpr std::uint32_t kIconicState = 3;

// Qt's own connection when the application runs on xcb, else one of our own for this call.
class Connection final {
public:
    // Finds a connection, then the root window, then the atoms. An early return leaves m_root at
    // XCB_WINDOW_NONE, which makes valid() false, so callers must check that before using anything
    // else.
    Connection() {
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            m_c = x11->connection();
        // xcb_connect sets this to the screen the display name asks for. With Qt's connection it
        // stays 0 and the first screen is used.
        int screenNumber = 0;
        if (!m_c) {
            m_c = xcb_connect(nullptr, &screenNumber);
            // Set before the error check because xcb_connect returns an object even on failure,
            // and that object also has to be released by xcb_disconnect.
            m_owned = true;
            if (xcb_connection_has_error(m_c))
                return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; it.rem && i < screenNumber; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return;
        m_root = it.data->root;
        std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
        // All 13 requests go out before the first reply is awaited, which costs one round trip
        // instead of 13. The 0 asks the server to create names it does not know yet.
        for (std::size_t i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])),
                                         kAtomNames[i]);
        for (std::size_t i = 0; i < AtomCount; ++i) {
            Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_c, cookies[i], nullptr));
            // A failed lookup leaves XCB_ATOM_NONE, which HasAtom() refuses to match.
            m_atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        }
    }
    ~Connection() {
        // Qt's connection is borrowed and must stay open; only one opened here is closed.
        if (m_owned)
            xcb_disconnect(m_c);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool valid() const { return m_c && !xcb_connection_has_error(m_c) && m_root != XCB_WINDOW_NONE; }
    xcb_connection_t* get() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(Atom a) const { return m_atoms[a]; }

    xcb_get_property_cookie_t ask(xcb_window_t window, Atom property) const {
        // The length counts 32-bit units, so at most 4096 bytes come back: 1024 window ids, or
        // 4096 bytes of title. Anything beyond that is cut off.
        return xcb_get_property(m_c, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    }
    // Takes a real atom, for the predefined ones such as XCB_ATOM_WM_NAME. The Atom overload goes
    // through m_atoms instead, so the argument's type decides how the number is understood.
    xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property) const {
        return xcb_get_property(m_c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    }
    // Blocks until the answer is in. With no place given for an error, xcb discards it and the
    // result is null, for example when the window has been destroyed meanwhile. A property that
    // does not exist gives a reply of format 0 instead, which the format checks of the readers
    // reject.
    Reply<xcb_get_property_reply_t> take(xcb_get_property_cookie_t cookie) const {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(m_c, cookie, nullptr));
    }

    // A window manager that speaks EWMH: _NET_SUPPORTING_WM_CHECK on the root.
    bool hasEwmhManager() const {
        const auto reply = take(ask(m_root, NetSupportingWmCheck));
        return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4;
    }

private:
    xcb_connection_t* m_c = nullptr;
    bool m_owned = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, AtomCount> m_atoms{};
};

// Reads a window list from the root; an absent property or one of another type gives an empty
// list. The value length is in bytes, so 12 bytes make three ids.
std::vector<xcb_window_t> WindowList(const Connection& c, Atom property) {
    const auto reply = c.take(c.ask(c.root(), property));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// Managed windows from the top of the stacking order down, then the root's other children (windows
// no manager shows, hidden ones among them), also from the top down.
std::vector<xcb_window_t> ClientWindows(const Connection& c) {
    std::vector<xcb_window_t> windows = WindowList(c, NetClientListStacking);
    if (!windows.empty())
        std::reverse(windows.begin(), windows.end()); // the property runs bottom to top
    else
        windows = WindowList(c, NetClientList);
    // Covers windows the manager does not list, and is the sole source when neither list property
    // exists.
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), c.root()), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Only the managed part needs searching, since the tree names each child once. With a stacking
    // property of A, C and children A, B, C, D, all bottom to top, the list starts as C, A and
    // ends as C, A, D, B.
    const std::size_t managed = windows.size();
    for (int i = count - 1; i >= 0; --i) {
        if (std::find(windows.begin(), windows.begin() + static_cast<std::ptrdiff_t>(managed), children[i]) ==
            windows.begin() + static_cast<std::ptrdiff_t>(managed))
            windows.push_back(children[i]);
    }
    return windows;
}

// Decodes by the property's type, because the same bytes mean different text in UTF-8 and Latin-1.
// An unknown type gives an empty string, which lets TopLevelWindows() try the older title
// property.
QString PropertyText(const Connection& c, const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    if (reply->type == c.atom(Utf8String))
        return QString::fromUtf8(bytes, length);
    if (reply->type == XCB_ATOM_STRING)
        return QString::fromLatin1(bytes, length);
    // Compound text without escape sequences is Latin-1; other forms need Xlib and are skipped.
    if (reply->type == c.atom(CompoundText) && !std::memchr(bytes, 0x1b, static_cast<std::size_t>(length)))
        return QString::fromLatin1(bytes, length);
    return {};
}

// The check for XCB_ATOM_NONE keeps an atom that could not be looked up from matching a zero in
// the list.
bool HasAtom(const xcb_get_property_reply_t* reply, xcb_atom_t wanted) {
    if (!reply || reply->format != 32 || wanted == XCB_ATOM_NONE)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// The length check ensures that the first 32-bit value, the state, is really there; a window
// without WM_STATE counts as not iconic.
bool IsIconic(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return false;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == kIconicState;
}

// The event goes to the root window, with the window to activate named inside it. The two masks
// direct it to clients that selected substructure events on the root, as a window manager does. It
// is only queued here; Activate() flushes.
void SendActiveWindow(const Connection& c, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = c.atom(NetActiveWindow);
    // Source 2 (a pager, acting for the user): window managers honour it without focus-stealing checks.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c.get(), 0, c.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Without a manager to ask, the stacking order and the focus are changed directly. If the window
// later becomes unviewable, the focus reverts to the root window under the pointer.
void RaiseWithoutManager(const Connection& c, xcb_window_t window) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
}

void Activate(const Connection& c, xcb_window_t window) {
    // The check is a round trip made on each call, so a manager that started or ended since the
    // last one is taken into account.
    if (c.hasEwmhManager())
        SendActiveWindow(c, window);
    else
        RaiseWithoutManager(c, window);
    // Also sends whatever the caller queued earlier. A connection of our own is closed right after
    // this, so the requests must be written out now.
    xcb_flush(c.get());
}

// The property holds left, right, top and bottom, the same order as the fields of FrameExtents.
// Four 32-bit values take 16 bytes, and anything shorter is treated as no answer.
std::optional<FrameExtents> ReadFrameExtents(const Connection& c, xcb_window_t window) {
    const auto reply = c.take(c.ask(window, NetFrameExtents));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                        static_cast<int>(v[3])};
}

} // namespace

// Tries the value already on the window first, then asks the manager and polls for the property to
// appear. It blocks the calling thread for about `wait` at worst, plus the round trips.
std::optional<FrameExtents> AskFrameExtents(std::uint32_t window, std::chrono::milliseconds wait) {
    const Connection c;
    if (!c.valid() || !c.hasEwmhManager())
        return std::nullopt;
    if (auto known = ReadFrameExtents(c, window))
        return known;
    // A manager that does not list the request among its supported features is not asked, which
    // avoids spending the whole wait on an answer that is not coming.
    if (!HasAtom(c.take(c.ask(c.root(), NetSupported)).get(), c.atom(NetRequestFrameExtents)))
        return std::nullopt;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = c.atom(NetRequestFrameExtents);
    xcb_send_event(c.get(), 0, c.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // The request should leave before the clock starts, so that `wait` measures the manager's time
    // to answer.
    xcb_flush(c.get());
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // The property is read before the deadline is tested, so even a zero wait gets one look
        // after the request. Polling spares this code from taking events off a connection that may
        // be Qt's.
        if (auto answered = ReadFrameExtents(c, window))
            return answered;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<rules::TopLevelWindow> TopLevelWindows() {
    const Connection c;
    if (!c.valid())
        return {};
    const std::vector<xcb_window_t> ids = ClientWindows(c);
    // Ask for every property first and then read the answers: one round trip, not four per window.
    struct Asked {
        // One window's outstanding requests. Each cookie must be taken exactly once, as the loop
        // below does, or its reply would stay queued in the connection.
        xcb_get_property_cookie_t netName, name, netState, wmState;
    };
    std::vector<Asked> asked;
    asked.reserve(ids.size());
    for (const xcb_window_t id : ids)
        asked.push_back(
            {c.ask(id, NetWmName), c.ask(id, XCB_ATOM_WM_NAME), c.ask(id, NetWmState), c.ask(id, WmState)});
    std::vector<rules::TopLevelWindow> windows;
    windows.reserve(ids.size());
    // `asked` runs parallel to `ids`, so the same index joins a window to its answers and keeps
    // the stacking order in the result.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto netName = c.take(asked[i].netName);
        const auto name = c.take(asked[i].name);
        const auto netState = c.take(asked[i].netState);
        const auto wmState = c.take(asked[i].wmState);
        rules::TopLevelWindow window;
        window.id = ids[i];
        // The UTF-8 title is preferred; WM_NAME serves windows that set only the older property,
        // or whose newer one is empty or of an unreadable type.
        QString title = PropertyText(c, netName.get());
        if (title.isEmpty())
            title = PropertyText(c, name.get());
        window.title = title.toStdString();
        // Either sign is enough: EWMH managers set the hidden state, while WM_STATE covers
        // managers that follow only ICCCM. With neither property the window counts as not
        // minimised.
        window.minimised = HasAtom(netState.get(), c.atom(NetWmStateHidden)) || IsIconic(wmState.get());
        windows.push_back(std::move(window));
    }
    return windows;
}

void RestoreWindow(std::uint32_t window) {
    const Connection c;
    if (!c.valid())
        return;
    // Mapping an iconic window asks its manager to show it normally again (ICCCM); EWMH managers
    // also de-iconify on activation.
    xcb_map_window(c.get(), window);
    // Comes after the map request because X handles one connection's requests in order, and the
    // server refuses to focus a window that is not viewable. Its flush sends both.
    Activate(c, window);
}

// Unlike RestoreWindow(), this sends no map request, so without an EWMH manager an unmapped window
// stays unmapped.
void RaiseWindow(std::uint32_t window) {
    const Connection c;
    if (c.valid())
        Activate(c, window);
}

} // namespace tavrin::platform::x11
