/*
 * Interns a fixed list of window-manager atoms on a private X connection, creating any the server
 * lacks, and keeps that connection open until destruction. Without a display it stores null and
 * does nothing.
 */
#include "NimbWindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

NimbWindowManagerAtoms::NimbWindowManagerAtoms()
{
    auto* d = XOpenDisplay (nullptr);
    display = d;
    if (d == nullptr)
        return;
    for (const auto* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
           "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
        XInternAtom (d, name, False);
    // XSync waits until the server has handled every request.
    XSync (d, False);
}

NimbWindowManagerAtoms::~NimbWindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));
}
