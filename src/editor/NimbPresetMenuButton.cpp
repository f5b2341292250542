/*
 * Lays out and paints the preset button as a single centred line of name and down arrow. arrange
 * measures the button's font, strips the arrow suffix from the text, shortens the name with
 * fitName and centres name, gap and arrow together. paintButton and shownName both use that
 * result.
 */
#include "NimbPresetMenuButton.h"

juce::String NimbPresetMenuButton::fitName (const juce::String& name, const juce::Font& font, float width)
{
    // A name that already fits is returned unchanged.
    if (font.getStringWidthFloat (name) <= width)
        return name;
    const juce::String mark (" *");
    // The trailing " *" survives shortening. "Long Name *" becomes something like "Long Na… *",
    // with the ellipsis before the mark.
    const auto modified = name.endsWith (mark);
    const auto tail = juce::String::fromUTF8 ("…") + (modified ? mark : juce::String());
    auto base = modified ? name.dropLastCharacters (mark.length()) : name;
    // Drops one character at a time. trimEnd avoids a space before the ellipsis, and if no base
    // fits, only the tail is returned.
    while (base.isNotEmpty() && font.getStringWidthFloat (base.trimEnd() + tail) > width)
        base = base.dropLastCharacters (1);
    return base.trimEnd() + tail;
}

NimbPresetMenuButton::Line NimbPresetMenuButton::arrange()
{
    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    auto name = getButtonText();
    if (name.endsWith (arrowSuffix()))
        name = name.dropLastCharacters (arrowSuffix().length());

    // Name, three spaces and the arrow, centred together as one line.
    const auto arrowWidth = font.getHeight() * 0.55f;
    const auto gap = font.getStringWidthFloat ("   ");
    // 24 pixels of padding are kept out of the width. jmax stops a narrow button from giving a
    // negative space.
    const auto available = juce::jmax ((float) getWidth() - 24.0f - gap - arrowWidth, 0.0f);
    name = fitName (name, font, available);
    // jmin caps the measured width, because the tail alone can still be wider than the space
    // available.
    const auto nameWidth = juce::jmin (font.getStringWidthFloat (name), available);
    // Centres the whole group. For example, width 200, name 100, gap 12 and arrow 8 give left (200
    // - 120) / 2 = 40.
    const auto left = ((float) getWidth() - (nameWidth + gap + arrowWidth)) * 0.5f;
    return { font, name, left, nameWidth, arrowWidth, gap };
}

juce::String NimbPresetMenuButton::shownName()
{
    return arrange().name;
}

void NimbPresetMenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), highlighted,
                               down);

    const auto line = arrange();
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (line.font);
    // The box is one pixel wider than the measured name, and ellipsis drawing is off because
    // fitName has already shortened the text.
    g.drawText (line.name, juce::Rectangle<float> (line.left, 0.0f, line.nameWidth + 1.0f, (float) getHeight()),
                juce::Justification::centredLeft, false);

    // The arrow starts after the gap and sits one pixel below the vertical centre.
    const auto ax = line.left + line.nameWidth + line.gap, cy = (float) getHeight() * 0.5f + 1.0f;
    const auto aw = line.arrowWidth;
    juce::Path arrow;
    // A downward triangle: the flat top at cy - 0.3 aw, the tip at cy + 0.4 aw, centred over the
    // arrow's width.
    arrow.addTriangle (ax, cy - aw * 0.3f, ax + aw, cy - aw * 0.3f, ax + aw * 0.5f, cy + aw * 0.4f);
    g.fillPath (arrow);
}
