#pragma once

#include "NimbDrawing.h"
#include "NimbPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A detail panel's column label: one centred line in Ivory drawn with the
    shared `text` helper, so it has the interface face and never falls below
    the 12 px floor. It lets clicks through to the panel. */
class NimbCaption : public juce::Component
{
public:
    explicit NimbCaption (const juce::String& captionText)
        : caption (captionText)
    {
        setInterceptsMouseClicks (false, false);
    }

    const juce::String& getText() const noexcept { return caption; }
    void paint (juce::Graphics& g) override { text (g, caption, getLocalBounds(), 12.0f, NimbPalette::ivory); }

private:
    juce::String caption;
};
