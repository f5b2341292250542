#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shared behaviour of the help and about overlays: a named panel that takes
    the keyboard focus when shown, hides on Escape, and paints the rounded
    gradient plate both overlays sit on. */
class NimbOverlay : public juce::Component
{
public:
    explicit NimbOverlay (const juce::String& overlayName);

    bool keyPressed (const juce::KeyPress&) override;

protected:
    /** A vertical gradient from `top` to `bottom` in a rounded rectangle of
        radius 16 on the bounds shrunk by 1, with a thin outline. */
    void paintPlate (juce::Graphics& g, juce::Colour top, juce::Colour bottom) const;

    /** The "Close" button in the outline-pill style; it hides the overlay. */
    juce::TextButton closeButton{ "Close" };
};
