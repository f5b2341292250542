#pragma once

#include <juce_graphics/juce_graphics.h>

/** The parts of the editor's picture that never change while it is open:
    the scaled background photograph, the two shades, the title, the section
    captions, the knob captions and the rules. They are rendered once per
    window size into an image, so the 30 Hz refresh only copies pixels and
    never re-scales the photograph. */
class NimbBackdrop
{
public:
    static constexpr int canvasWidth = 1120;
    static constexpr int canvasHeight = 760;

    explicit NimbBackdrop (juce::Image background);

    /** Draws the layers over `area` (editor pixels); re-renders the cache only
        when the area's size in device pixels has changed. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area);

    const juce::Image& picture() const noexcept { return background; }

    /** How many times the cache has been rendered (one per size change). */
    int renderCount() const noexcept { return renders; }

    /** Paints the static layers on the 1120 x 760 design canvas. */
    static void paintCanvas (juce::Graphics& g, const juce::Image& background);

private:
    juce::Image background;
    juce::Image cache;
    int renders = 0;
};
