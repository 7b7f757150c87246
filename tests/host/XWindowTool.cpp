// Finds a program's top-level window on the X display and asks it to close the way a window
// manager does when the user clicks the close button: a WM_DELETE_WINDOW client message. Tests
// use it instead of killing the program, so what they check is the program's own quit path.
//
//   ork_xwindow wait  <pid> <title> [seconds]   waits until the process shows its window so titled
//   ork_xwindow close <pid> <title>             sends that window the close request
//   ork_xwindow desktop <ready-file>            gives the display a desktop's window-manager atoms
//                                               and keeps them until ended (SIGTERM)
//   ork_xwindow tiling <ready-file> <W>x<H>     manages the display as a tiling window manager
//                                               places a new window: every window it maps is
//                                               given W x H at the top left, whatever size the
//                                               program asked for; later requests are granted;
//                                               no frame (until ended)
// Windows are matched by owner process as well as title, so several instances may share a display.
// While the framework sets a program's window up it makes it anew several times, and shows each
// one: the window that counts carries the desktop's title bar (the program asks for it) and stays
// the same for half a second.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace
{
std::string textProperty (Display* d, Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;

    if (XGetWindowProperty (d, w, XInternAtom (d, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &count,
                            &after, &data) == Success
        && data != nullptr && format == 8)
        text.assign (reinterpret_cast<const char*> (data), count);
    if (data != nullptr)
        XFree (data);
    return text;
}

// Titles may be set as UTF-8 in either property, which XFetchName does not read.
std::string windowTitle (Display* d, Window w)
{
    auto title = textProperty (d, w, "_NET_WM_NAME");
    return title.empty() ? textProperty (d, w, "WM_NAME") : title;
}

unsigned long ownerPid (Display* d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0, pid = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (d, w, XInternAtom (d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                            &count, &after, &data) == Success
        && data != nullptr && format == 32 && count == 1)
        pid = *reinterpret_cast<const unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return pid;
}

// The framework asks for the desktop's title bar through the Motif hints: decorations on.
bool asksForTitleBar (Display* d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool titled = false;

    if (XGetWindowProperty (d, w, XInternAtom (d, "_MOTIF_WM_HINTS", False), 0, 5, False, AnyPropertyType, &type,
                            &format, &count, &after, &data) == Success
        && data != nullptr && format == 32 && count >= 3)
    {
        const auto* hints = reinterpret_cast<const unsigned long*> (data);
        titled = (hints[0] & 2) != 0 && hints[2] != 0;
    }
    if (data != nullptr)
        XFree (data);
    return titled;
}

Window findWindow (Display* d, Window parent, unsigned long pid, const std::string& title)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int n = 0;
    if (! XQueryTree (d, parent, &root, &up, &children, &n))
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < n && found == 0; ++i)
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable && ownerPid (d, children[i]) == pid
            && windowTitle (d, children[i]) == title && asksForTitleBar (d, children[i]))
            found = children[i];
        else
            found = findWindow (d, children[i], pid, title);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

bool acceptsDeleteRequest (Display* d, Window w, Atom deleteWindow)
{
    Atom* protocols = nullptr;
    int n = 0;
    bool ok = false;
    if (XGetWMProtocols (d, w, &protocols, &n))
    {
        for (int i = 0; i < n; ++i)
            ok = ok || protocols[i] == deleteWindow;
        XFree (protocols);
    }
    return ok;
}

// A desktop's window manager creates these atoms; a bare X server has none, and the framework
// only looks them up: its windows then take no close requests, and a host without an X error
// handler of its own dies on the first property it sets with a missing atom.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
    "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS", "_NET_WM_MOVERESIZE",
    "_NET_WORKAREA", "_MOTIF_WM_HINTS" };

// An X server forgets its atoms when its last client leaves, so this one stays connected until
// it is ended.
[[noreturn]] void holdDesktopAtoms (Display* d, const char* readyFile)
{
    for (const char* name : windowManagerAtoms)
        XInternAtom (d, name, False);

    XSync (d, False);
    std::ofstream (readyFile) << "ready\n";

    for (;;)
        pause();
}
void setFrameExtents (Display* d, Window w, long left, long right, long top, long bottom)
{
    const long extents[] { left, right, top, bottom };
    XChangeProperty (d, w, XInternAtom (d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (extents), 4);
}

[[noreturn]] void manageAsTiling (Display* d, const char* readyFile, int width, int height)
{
    for (const char* name : windowManagerAtoms)
        XInternAtom (d, name, False);

    XSelectInput (d, DefaultRootWindow (d), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync (d, False);
    std::ofstream (readyFile) << "ready\n";

    for (;;)
    {
        XEvent ev {};
        XNextEvent (d, &ev);

        if (ev.type == MapRequest)
        {
            const Window w = ev.xmaprequest.window;
            setFrameExtents (d, w, 0, 0, 0, 0);
            XMoveResizeWindow (d, w, 0, 0, (unsigned int) width, (unsigned int) height);
            XMapWindow (d, w);
        }
        else if (ev.type == ConfigureRequest)
        {
            // Once placed, a window may change its own size and place.
            const auto& request = ev.xconfigurerequest;
            XWindowChanges changes {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow (d, request.window, (unsigned int) request.value_mask, &changes);
        }

        XFlush (d);
    }
}
} // namespace

// Other programs on the display (tests running side by side) open and close windows while the
// tree is walked: a window gone between listing and asking is skipped, not fatal.
static int ignoreVanishedWindows (Display*, XErrorEvent* e)
{
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        return 0;

    char text[256] {};
    XGetErrorText (e->display, e->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error: %s\n", text);
    std::exit (3);
}

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreVanishedWindows);
    const bool desktop = argc == 3 && std::strcmp (argv[1], "desktop") == 0;
    const bool tiling = argc == 4 && std::strcmp (argv[1], "tiling") == 0;
    int tileWidth = 0, tileHeight = 0;

    if (tiling && (std::sscanf (argv[3], "%dx%d", &tileWidth, &tileHeight) != 2 || tileWidth <= 0 || tileHeight <= 0))
    {
        std::fprintf (stderr, "tiling: a size WxH, not \"%s\"\n", argv[3]);
        return 2;
    }

    if (! desktop && ! tiling && (argc < 4 || (std::strcmp (argv[1], "wait") != 0 && std::strcmp (argv[1], "close") != 0)))
    {
        std::fprintf (stderr, "usage: %s wait|close <pid> <title> [seconds]\n       %s desktop <ready-file>\n"
                              "       %s tiling <ready-file> <W>x<H>\n", argv[0], argv[0], argv[0]);
        return 2;
    }

    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        std::fprintf (stderr, "cannot open display \"%s\"\n", std::getenv ("DISPLAY") ? std::getenv ("DISPLAY") : "");
        return 2;
    }

    if (desktop)
        holdDesktopAtoms (d, argv[2]);

    if (tiling)
        manageAsTiling (d, argv[2], tileWidth, tileHeight);

    const unsigned long pid = std::strtoul (argv[2], nullptr, 10);
    const std::string title = argv[3];
    const double seconds = argc > 4 ? std::atof (argv[4]) : 0.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds ((long) (seconds * 1000.0));

    const auto settled = std::chrono::milliseconds (500);
    Window w = 0, seen = 0;
    auto seenSince = std::chrono::steady_clock::now();
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        w = findWindow (d, DefaultRootWindow (d), pid, title);
        if (w != seen)
        {
            seen = w;
            seenSince = now;
        }
        if (w != 0 && (now - seenSince >= settled || std::strcmp (argv[1], "close") == 0))
            break;
        if (now >= deadline)
        {
            w = 0;
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    int rc = 0;
    if (w == 0)
    {
        std::fprintf (stderr, "process %lu shows no window titled \"%s\"\n", pid, title.c_str());
        rc = 1;
    }
    else if (std::strcmp (argv[1], "wait") == 0)
    {
        XWindowAttributes a {};
        XGetWindowAttributes (d, w, &a);
        std::printf ("window 0x%lx \"%s\" %dx%d at %d,%d\n", (unsigned long) w, title.c_str(), a.width, a.height, a.x, a.y);
    }
    else
    {
        Atom protocols = XInternAtom (d, "WM_PROTOCOLS", False);
        Atom deleteWindow = XInternAtom (d, "WM_DELETE_WINDOW", False);
        if (! acceptsDeleteRequest (d, w, deleteWindow))
        {
            std::fprintf (stderr, "window 0x%lx does not take close requests\n", (unsigned long) w);
            rc = 1;
        }
        else
        {
            XEvent ev {};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w;
            ev.xclient.message_type = protocols;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = (long) deleteWindow;
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent (d, w, False, NoEventMask, &ev);
            XFlush (d);
            std::printf ("close request sent to window 0x%lx\n", (unsigned long) w);
        }
    }
    XCloseDisplay (d);
    return rc;
}
