// A stand-in for a tool the program starts: writes what it was started with to the file named by
// QV_MARKER_FILE and ends after QV_MARKER_SECONDS seconds (at once by default). With
// QV_MARKER_WINDOW it shows an X window of that title, and a close request for it ends the tool
// normally with "closed" in the marker file, as a real program would end.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

void mark(const std::string& line)
{
    const char* marker = std::getenv("QV_MARKER_FILE");
    if (marker && *marker)
        std::ofstream(marker, std::ios::app) << line << "\n";
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Shows the window and waits for the close request; false when there is no X display.
bool windowUntilClosed(const std::string& title)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        uint32_t(title.size()), title.data());
    xcb_map_window(c, w);
    xcb_flush(c);
    mark("window=up");
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const bool closing = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                             reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[0] == deleteWindow;
        std::free(e);
        if (closing) {
            mark("closed");
            break;
        }
    }
    xcb_disconnect(c);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    char cwd[4096] = {};
    mark("pid=" + std::to_string(getpid()) + "\ncwd=" + (getcwd(cwd, sizeof cwd) ? cwd : "") +
         "\nprogram=" + argv[0] + "\nargs=" + std::to_string(argc - 1));
    const char* seconds = std::getenv("QV_MARKER_SECONDS");
    const int wait = seconds ? std::atoi(seconds) : 0;
    const char* title = std::getenv("QV_MARKER_WINDOW");
    if (title && *title) {
        alarm(unsigned(wait)); // the test's bound on a window nobody closes
        return windowUntilClosed(title) ? 0 : 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(wait));
    return 0;
}
