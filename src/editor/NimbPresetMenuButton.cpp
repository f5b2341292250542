#include "NimbPresetMenuButton.h"

void NimbPresetMenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), highlighted,
                               down);

    const auto font = look.getTextButtonFont (*this, getHeight());
    auto name = getButtonText();
    if (name.endsWith (arrowSuffix()))
        name = name.dropLastCharacters (arrowSuffix().length());

    // Name, three spaces and the arrow, centred together as one line.
    const auto arrowWidth = font.getHeight() * 0.55f;
    const auto gap = font.getStringWidthFloat ("   ");
    const auto available = (float) getWidth() - 24.0f - gap - arrowWidth;
    const auto nameWidth = juce::jmin (font.getStringWidthFloat (name), juce::jmax (available, 0.0f));
    const auto left = ((float) getWidth() - (nameWidth + gap + arrowWidth)) * 0.5f;

    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    g.drawText (name, juce::Rectangle<float> (left, 0.0f, nameWidth, (float) getHeight()),
                juce::Justification::centredLeft, true);

    const auto ax = left + nameWidth + gap, cy = (float) getHeight() * 0.5f + 1.0f;
    juce::Path arrow;
    arrow.addTriangle (ax, cy - arrowWidth * 0.3f, ax + arrowWidth, cy - arrowWidth * 0.3f, ax + arrowWidth * 0.5f,
                       cy + arrowWidth * 0.4f);
    g.fillPath (arrow);
}
