/*
 * Builds the shared overlay panel: the constructor names it, lets it take keyboard focus and wires
 * the Close button to hide it. Escape hides it as well, and paintPlate draws the plate that
 * subclasses paint beneath their own content.
 */
#include "NimbOverlay.h"

NimbOverlay::NimbOverlay (const juce::String& overlayName)
{
    setName (overlayName);
    setWantsKeyboardFocus (true);
    closeButton.getProperties().set ("lightSurface", true);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);
}

bool NimbOverlay::keyPressed (const juce::KeyPress& key)
{
    // Any other key returns false so it passes on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    setVisible (false);
    return true;
}

void NimbOverlay::paintPlate (juce::Graphics& g, juce::Colour top, juce::Colour bottom) const
{
    const auto plate = getLocalBounds().toFloat().reduced (1.0f);
    g.setGradientFill (juce::ColourGradient::vertical (top, plate.getY(), bottom, plate.getBottom()));
    g.fillRoundedRectangle (plate, 16.0f);
    g.setColour (juce::Colour (0x6699aeba));
    g.drawRoundedRectangle (plate, 16.0f, 1.0f);
}
