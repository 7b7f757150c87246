/*
 * Creates a fixed set of X11 atoms on the display named by DISPLAY, and does nothing when there is
 * none.
 */
#include "DesktopAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

void provideDesktopAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // Opened on the first call and kept open, because an X server may reset and forget its atoms
    // once the last client disconnects.
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
                              "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
                              "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS",
                              "_NET_WM_MOVERESIZE", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
        XInternAtom (display, name, False);

    // Returns only after the server has handled the requests.
    XSync (display, False);
}
