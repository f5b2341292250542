/*
 * Shared drawing helpers: a font shortcut, tooltip text layout, single-line centred text with a 12
 * px minimum size, and the rounded detail-panel plate. The text helpers go through NimbFonts,
 * which is given the string itself as well as the size.
 */
#include "NimbDrawing.h"

#include "NimbFonts.h"
#include "NimbPalette.h"

juce::Font lyrical (float size)
{
    return NimbFonts::lyrical (size);
}

juce::TextLayout tipLayout (const juce::String& s, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    // Extra line spacing keeps the wrapped tooltip lines apart.
    attributed.setLineSpacing (2.0f);
    attributed.setJustification (juce::Justification::left);
    NimbFonts::append (attributed, s, lyrical (14.0f), 14.0f, NimbPalette::ivory);

    return NimbFonts::layOut (attributed, maxWidth);
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float size, juce::Colour colour)
{
    g.setColour (colour);
    // Sizes below 12 are raised to 12; for example, the 11 px section captions draw at 12.
    g.setFont (NimbFonts::forText (s, juce::jmax (size, 12.0f)));
    g.drawText (s, area, juce::Justification::centred, true);
}

void panel (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The gradient runs from the area's top-left to its bottom-right, so it follows the plate at
    // any size.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xad243744), area.getTopLeft(), juce::Colour (0xc2172936),
                                             area.getBottomRight(), false));
    g.fillRoundedRectangle (area, 16.0f);
    g.setColour (juce::Colour (0x55eff4ef));
    // The outline uses the same 16 px radius as the fill so the two edges line up.
    g.drawRoundedRectangle (area, 16.0f, 0.8f);
}
