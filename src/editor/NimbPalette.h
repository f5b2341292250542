#pragma once

#include <juce_graphics/juce_graphics.h>

// The four named colours of the night-sky look; every other colour is a
// literal where it is used.
namespace NimbPalette
{
inline const juce::Colour ivory{ 0xfff2eee7 }; ///< primary text, knob pointer, active accents
inline const juce::Colour haze{ 0xffc3cdd4 };  ///< secondary text, inactive button text, hints
inline const juce::Colour sand{ 0xffe7d1b5 };  ///< warm accent: hover, value-arc halo, selection
inline const juce::Colour night{ 0xff10171d }; ///< window and popup-menu background
} // namespace NimbPalette
