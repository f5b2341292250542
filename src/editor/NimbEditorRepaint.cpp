// The timer's repaints: the window's own painting is mostly still, so each
// tick repaints only the small areas whose contents changed. Children (meters,
// knobs, buttons, labels) repaint themselves when what they show changes.
#include "NimbEditor.h"

namespace
{
/** The areas of the window's own painting that change while it is open, on
    the design canvas; each holds everything drawn for its contents. */
const std::array<juce::Rectangle<int>, NimbEditor::liveAreaCount> liveAreaBounds{ {
    { 399, 720, 108, 24 },  // footer status
    { 39, 376, 200, 24 },   // Freeze caption
    { 939, 423, 116, 25 },  // Transform: protect meter
    { 735, 315, 305, 141 }, // Space: onset curve and ducking
    { 795, 300, 250, 100 }, // Motion: Flow wave preview and live dot
    { 280, 400, 196, 36 },  // Motion: Follow meter
    { 280, 456, 770, 20 },  // Motion: hint with the effective depth
} };

juce::String values (std::initializer_list<float> numbers)
{
    juce::String s;
    for (auto n : numbers)
        s << n << ' ';
    return s;
}
} // namespace

std::array<juce::String, NimbEditor::liveAreaCount> NimbEditor::liveAreaContents() const
{
    std::array<juce::String, liveAreaCount> shown;
    shown[0] = footerStatus() + (clipCountdown > 0 ? "!" : "");
    shown[1] = freezeCaption;
    if (!lastRefined)
        return shown;

    const auto& v = viewState;
    if (v.transformOpen)
        shown[2] = values ({ shownPreserve() });
    else if (v.sectionOpen[0] && v.spaceTab == 1)
        shown[3] = values ({ processor.parameterValue ("spaceSwell"), processor.spaceDuckGain().load() });
    else if (v.sectionOpen[1])
    {
        const auto t = v.motionTab;
        if (t == 1 || t == 2)
        {
            const juce::String prefix ("flow" + juce::String (t));
            shown[4] = values ({ (float) t, processor.parameterValue (prefix + "Depth"),
                                 processor.parameterValue ("motion"), processor.parameterValue (prefix + "Wave"),
                                 processor.modulationDisplay()[(size_t) t + 2].load() });
        }
        else if (t == 3)
            shown[5] = values ({ processor.modulationDisplay()[2].load() });
        shown[6] = motionHint();
    }
    return shown;
}

bool NimbEditor::repaintChangedAreas()
{
    const auto now = liveAreaContents();
    auto repainted = false;
    for (size_t i = 0; i < now.size(); ++i)
    {
        if (now[i] == shownLive[i])
            continue;
        shownLive[i] = now[i];
        repainted = true;
        // A pixel of margin for antialiased edges at any scale.
        repaint (liveAreaBounds[i].toFloat().transformedBy (juce::AffineTransform::scale (interfaceScale))
                     .getSmallestIntegerContainer()
                     .expanded (1));
    }
    return repainted;
}
