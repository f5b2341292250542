#pragma once

/** A bare X server (Xvfb without a window manager) lacks the window-manager
    atoms JUCE 7 looks up without creating, and JUCE then sets a property
    named by atom 0, which ends the process with BadAtom. Creating them first
    lets real windows open on such a display. The connection stays open while
    this object lives: the server forgets its atoms when the last client
    leaves. Does nothing without a display. */
class NimbWindowManagerAtoms
{
public:
    NimbWindowManagerAtoms();
    ~NimbWindowManagerAtoms();
    NimbWindowManagerAtoms (const NimbWindowManagerAtoms&) = delete;
    NimbWindowManagerAtoms& operator= (const NimbWindowManagerAtoms&) = delete;

private:
    void* display = nullptr; // ::Display*, kept out of this header with Xlib's macros
};
