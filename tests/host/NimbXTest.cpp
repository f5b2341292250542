/*
 * Sends fake upward wheel notches at a screen point through the XTest extension, opening and
 * closing a display connection on each call.
 */
#include "NimbXTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool nimbScrollWheelAt (int x, int y, int notches)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    int event, error, major, minor;
    const bool available = XTestQueryExtension (display, &event, &error, &major, &minor) != 0;
    if (available)
    {
        // From elsewhere, so the window under the pointer sees it arrive.
        XTestFakeMotionEvent (display, -1, x + 40, y + 40, CurrentTime);
        // Arriving from 40 pixels away means the target window receives a real pointer move before
        // the wheel.
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        constexpr unsigned int wheelUp = 4;
        for (int i = 0; i < notches; ++i)
        {
            XTestFakeButtonEvent (display, wheelUp, True, CurrentTime);
            XTestFakeButtonEvent (display, wheelUp, False, CurrentTime);
        }
        // XSync makes the server handle the queued events before the connection closes.
        XSync (display, False);
    }
    XCloseDisplay (display);
    return available;
}
