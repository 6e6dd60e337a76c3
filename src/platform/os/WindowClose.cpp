/*
 * Finds X11 windows by exact title and sends each a WM_DELETE_WINDOW client message over an XCB
 * connection opened for the call. A small Display wrapper owns the connection and disconnects it
 * when the function returns, on any path. Its helpers intern atoms, read a window's title and list
 * a window's children, and every reply is freed through Reply. requestCloseOfWindowsTitled interns
 * the four atoms first, then walks each screen's root, looking at the root's children and, only
 * when one does not match, at that child's own children. Without QV_X11 the function answers 0.
 */
#include "platform/os/WindowClose.h"

#if defined(QV_X11)
#include <QList>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Replies from the xcb_*_reply calls are allocated with malloc and must be released with free;
// this deleter lets unique_ptr do that.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct Display
{
    xcb_connection_t* connection = nullptr;
    ~Display() { xcb_disconnect(connection); }

    xcb_atom_t atom(const char* name) const
    {
        // Interned with only_if_exists set to 0, so the server creates the atom if it lacks it. A
        // failed request gives a null reply and the answer XCB_ATOM_NONE.
        const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The title a window manager shows: the UTF-8 one, else the old Latin-1 one.
    QString title(xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8) const
    {
        // Reads up to 1024 32-bit units (4096 bytes) of _NET_WM_NAME as UTF8_STRING. A reply whose
        // type differs, including an absent property, falls through to WM_NAME.
        const Reply<xcb_get_property_reply_t> modern(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, netWmName, utf8, 0, 1024), nullptr));
        if (modern && modern->type == utf8)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(modern.get())),
                                     xcb_get_property_value_length(modern.get()));
        const Reply<xcb_get_property_reply_t> old(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1024),
            nullptr));
        // WM_NAME is asked for with any type; an absent property comes back with type NONE, which
        // gives the empty title.
        if (old && old->type != XCB_ATOM_NONE)
            return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(old.get())),
                                       xcb_get_property_value_length(old.get()));
        return {};
    }

    QList<xcb_window_t> children(xcb_window_t window) const
    {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        // A window that vanished or a failed query gives no reply, and so no children to look at.
        if (!tree)
            return {};
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        return QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
    }
};

} // namespace

int requestCloseOfWindowsTitled(const QStringList& titles)
{
    Display display;
    display.connection = xcb_connect(nullptr, nullptr);
    // xcb_connect answers a connection object even when it fails, in an error state. Then no
    // window is asked, and the destructor still disconnects.
    if (xcb_connection_has_error(display.connection))
        return 0;
    const xcb_atom_t netWmName = display.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = display.atom("UTF8_STRING");
    const xcb_atom_t protocols = display.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = display.atom("WM_DELETE_WINDOW");
    int asked = 0;
    // Answers whether the title matched; the caller uses this to skip a matched window's children.
    const auto askIfTitled = [&](xcb_window_t window) {
        if (!titles.contains(display.title(window, netWmName, utf8)))
            return false;
        // A WM_PROTOCOLS client message of format 32, with WM_DELETE_WINDOW in the first word and
        // a timestamp in the second, is the ICCCM request to close. Zeroing first leaves the
        // unused words 0.
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With propagate 0 and an empty event mask, X delivers the event to the client that
        // created the window.
        xcb_send_event(display.connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        ++asked;
        return true;
    };
    // A window-manager frame whose own title matches is asked itself, and its client inside is
    // then not asked as well.
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(display.connection)); s.rem;
         xcb_screen_next(&s)) {
        // Without a window manager the top-level windows are the root's children; a window
        // manager puts each into a frame of its own, one level further down.
        for (const xcb_window_t top : display.children(s.data->root))
            if (!askIfTitled(top))
                for (const xcb_window_t client : display.children(top))
                    askIfTitled(client);
    }
    // xcb_send_event only queues the request; the flush pushes the queued messages to the server
    // before the connection closes.
    xcb_flush(display.connection);
    return asked;
}

#else

int requestCloseOfWindowsTitled(const QStringList&)
{
    return 0;
}

#endif
