#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by the look and the editor's own painting.

/** Interface text: "Avenir Next" (embedded Lato) at the given size, plain. */
juce::Font lyrical (float size);

/** A tooltip's text laid out at `maxWidth`: wrapped by word, line spacing 2,
    Ivory at 14, with each Chinese run in the CJK face. */
juce::TextLayout tipLayout (const juce::String& text, float maxWidth);

/** One line centred in `area` at max(size, 12), with an ellipsis when it does
    not fit. */
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float size, juce::Colour colour);

/** The detail-panel plate: a diagonal blue-grey gradient, radius 16, thin outline. */
void panel (juce::Graphics& g, juce::Rectangle<float> area);
