#pragma once

/** Turns the mouse wheel (upwards, `notches` steps) at a screen position
    through the X server's test extension, as a user's mouse would: the event
    reaches whichever window is there, a plug-in's own included. Returns
    false without a display or the extension. */
bool nimbScrollWheelAt (int x, int y, int notches);
