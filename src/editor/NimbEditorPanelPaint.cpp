// What the open detail panel paints: title, hints and its small live
// graphics (protect meter, reverb onset curve, ducking, Flow wave preview,
// input follow).
#include "NimbEditor.h"

#include "NimbDrawing.h"
#include "NimbPalette.h"

#include <cmath>

using namespace NimbPalette;

namespace
{
// Draws the panel heading in ivory at 12 pt in the strip across the top of the panel; the
// transform and rhythm headings call text directly with their own boxes instead.
void title (juce::Graphics& g, const juce::String& s)
{
    text (g, s, { 279, 246, 770, 27 }, 12.0f, ivory);
}

// The default box sits on the hint line at y 421; views whose tabs push content down pass the
// lower box at y 456.
void hint (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area = { 280, 421, 770, 22 })
{
    text (g, s, area, 11.0f, haze);
}

/** A thin horizontal meter: a faint track and an Ivory fill from the left. */
void bar (juce::Graphics& g, juce::Rectangle<float> track, float fill, float radius, juce::Colour colour)
{
    g.setColour (ivory.withAlpha (0.15f));
    g.fillRoundedRectangle (track, radius);
    g.setColour (colour);
    // The fill is clamped to 0..1, so it never overruns the track or turns negative: 1.3 draws the
    // full width and -0.2 draws nothing.
    g.fillRoundedRectangle (track.withWidth (track.getWidth() * juce::jlimit (0.0f, 1.0f, fill)), radius);
}

// Samples a wave at u in 0..1, in the order of the Flow wave menu. Wave 1 is a triangle that is -1
// at both ends and 1 at u 0.5 (u 0 gives 1 - 4 * 0.5 = -1). Wave 2 adds two sines of unequal
// frequency for an irregular line. Any other value, 0 included, gives one full sine cycle.
float flowWave (int wave, float u)
{
    if (wave == 1)
        return 1.0f - 4.0f * std::abs (u - 0.5f);
    if (wave == 2)
        return 0.55f * std::sin (7.0f * u) + 0.3f * std::sin (13.0f * u);
    return std::sin (juce::MathConstants<float>::twoPi * u);
}

// Rounds for display to one decimal place, e.g. 12.345 gives "12.3".
juce::String oneDecimal (float v)
{
    return juce::String (v, 1);
}
} // namespace

// Builds the bottom hint for the Motion tabs. Tab 0 (Volume) gets the fixed sentence. Tabs 1 to 3
// map through t - 1 to the flow1, flow2 and follow parameter prefixes.
juce::String NimbEditor::motionHint() const
{
    juce::String s = "Motion below scales Volume Depth, both Flows and Follow";
    const auto t = viewState.motionTab;
    if (t <= 0)
        return s;
    const char* prefixes[]{ "flow1", "flow2", "follow" };
    // Example: Depth 0.5 and Motion 0.8 read "Depth 50%  x  Motion 80%  =  Effective 40.0%".
    const auto d = processor.parameterValue (juce::String (prefixes[t - 1]) + "Depth");
    const auto m = processor.parameterValue ("motion");
    s = "Depth " + juce::String (juce::roundToInt (d * 100.0f)) + "%  x  Motion " +
        juce::String (juce::roundToInt (m * 100.0f)) + "%  =  Effective " + oneDecimal (d * m * 100.0f) +
        "%  /  negative Depth reverses movement";
    // Without a live activity snapshot, only the parameter-based text can be shown.
    if (activity == nullptr)
        return s;
    // Routes use the same t - 1 index as the prefixes. A non-empty status string replaces the
    // numeric line.
    const auto& route = activity->routes[(size_t) t - 1];
    // The Flow tabs report effective depth and the current value; the Follow tab reports depth as
    // a maximum and the input-follow product as the current amount.
    if (t < 3)
        return route.status.isNotEmpty() ? route.status
                                         : "Effective " + oneDecimal (route.depth * 100.0f) + "%  /  Now " +
                                               oneDecimal (route.now * 100.0f) + "%  /  Depth x Motion";
    return route.status.isNotEmpty() ? route.status
                                     : "Depth x Motion = " + oneDecimal (route.depth * 100.0f) +
                                           "% max  /  x Input follow = " + oneDecimal (route.now * 100.0f) + "% now";
}

// Shows exactly one view, tested in a fixed order: transform, then the Space, Motion and Tone
// sections, then pitch views 0 and 1, then the final effects, then rhythm. An earlier open flag
// hides every later one. If nothing matches, only the title strip stays empty.
void NimbEditor::paintDetailPanel (juce::Graphics& g)
{
    const auto& v = viewState;
    if (v.transformOpen)
        paintTransformPanel (g);
    else if (v.sectionOpen[0])
    {
        title (g, "SPACE / A ROOM BEYOND THE SOUND");
        // In Original mode the tab content is replaced by a pointer to Refined.
        if (!lastRefined)
            hint (g, "Original space / switch to Refined above for the new room");
        else if (v.spaceTab == 0)
            hint (g, "Decay sets the low-frequency tail / damping shapes the upper tail", { 280, 456, 770, 20 });
        else
            paintSwellTab (g);
    }
    else if (v.sectionOpen[1])
    {
        title (g, "MOTION / LIVING MOVEMENT");
        if (!lastRefined)
            hint (g, "Original breathing / switch to Refined above for Flow and Follow");
        else
            paintMotionTabs (g);
    }
    else if (v.sectionOpen[2])
    {
        title (g, "TONE / COLOUR DETAILS");
        hint (g, "Tone below sets brightness / high-cut ceiling limits the upper range");
    }
    else if (v.pitchView == 0)
    {
        title (g, "SHIMMER / PITCHED GLOW");
        hint (g, "Diffuse glow on the reverb tail / amount below");
    }
    else if (v.pitchView == 1)
    {
        title (g, "DRIFT / SLOW PITCH WANDER");
        hint (g, "Depth below / cents of pitch movement / wet branch only");
    }
    else if (v.finalView >= 0)
    {
        const char* titles[]{ "FILTER / FULL OUTPUT", "SOFT ECHO / FULL OUTPUT", "AUTO PAN / FULL OUTPUT" };
        // The clamp keeps a finalView above 2 from indexing past the three titles.
        title (g, titles[juce::jlimit (0, 2, v.finalView)]);
        hint (g, "Filter  >  Echo  >  Auto Pan  >  Rhythm", { 480, 421, 565, 22 });
    }
    else if (v.rhythmOpen)
    {
        text (g, lastTremolo ? "TREMOLO  /  FULL OUTPUT" : "STUTTER  /  FULL OUTPUT", { 277, 248, 265, 25 }, 12.0f,
              ivory);
        text (g, "Dry + atmosphere + reverb", { 550, 248, 310, 25 }, 11.0f, haze);
        if (lastTremolo)
            text (g, "Smooth volume movement", { 735, 380, 280, 25 }, 11.0f, haze);
    }
}

void NimbEditor::paintTransformPanel (juce::Graphics& g)
{
    text (g, "TRANSFORM  /  TEXTURE DETAILS", { 274, 246, 780, 26 }, 12.0f, ivory);
    // In Original mode the function returns after the hint, so the Protect meter is never drawn.
    if (!lastRefined)
    {
        hint (g, "Original character / choose Refined above to unlock Shape, Position and Preserve",
              { 280, 421, 638, 22 });
        return;
    }
    const auto shown = shownPreserve();
    // Example: shownPreserve 0.374 fills 37.4 % of the 80 px track and reads "Protect 37%".
    bar (g, { 957.0f, 443.0f, 80.0f, 3.0f }, shown, 1.5f, juce::Colour (0xffb5fff0));
    text (g, "Protect " + juce::String (juce::roundToInt (shown * 100.0f)) + "%", { 939, 423, 116, 18 }, 12.0f, ivory);
    hint (g, "Soft to focused fragments / recent to older audio / preserve new attacks", { 280, 421, 638, 22 });
}

void NimbEditor::paintSwellTab (juce::Graphics& g)
{
    text (g, "TAIL RECOVERY", { 735, 315, 305, 22 }, 11.0f, haze);

    // How the reverb onset grows with Swell: a slower rise for longer swells.
    const auto o = 0.06f + 0.7f * (processor.parameterValue ("spaceSwell") / 1500.0f);
    juce::Path curve;
    // 290 points, one pixel apart, from x 743 to 1032.
    for (int j = 0; j <= 289; ++j)
    {
        const auto u = (float) j / 289.0f;
        // A decaying exponential times a power ramp, rising at most 70 px above the baseline at y
        // 403. Example: at u = o = 0.06 the ramp is 1 and exp(-0.114) is about 0.89, so y is about
        // 340.5.
        const auto y = 403.0f - 70.0f * std::exp (-1.9f * u) * std::pow (juce::jmin (u / o, 1.0f), 1.6f);
        if (j == 0)
            curve.startNewSubPath (743.0f, y);
        else
            curve.lineTo (743.0f + (float) j, y);
    }
    g.setColour (ivory);
    g.strokePath (curve, juce::PathStrokeType (1.3f));

    // The gain is read from the processor's atomic on every paint. The bar shows the reduction, so
    // a gain of 0.5 half-fills it.
    const auto gain = processor.spaceDuckGain().load();
    bar (g, { 743.0f, 420.0f, 290.0f, 4.0f }, 1.0f - gain, 2.0f, ivory);
    // + 0 turns the -0 of a unity gain into 0, so it never reads "-0.0 dB".
    const auto reduction = gain > 0.0f ? juce::jlimit (0.0f, 60.0f, -20.0f * std::log10 (gain)) + 0.0f : 60.0f;
    // Example: gain 0.5 gives -20 * log10(0.5) = 6.0 dB. A gain of zero skips the logarithm and
    // shows the 60 dB cap.
    text (g, "Duck reduction  " + oneDecimal (reduction) + " dB", { 735, 435, 305, 20 }, 11.0f, ivory);
    hint (g, "Swell spreads the onset / Ducking makes room for the incoming performance", { 280, 456, 770, 20 });
}

void NimbEditor::paintMotionTabs (juce::Graphics& g)
{
    const auto t = viewState.motionTab;
    if (t == 1 || t == 2)
    {
        const juce::String prefix ("flow" + juce::String (t));
        // Effective depth is Depth times Motion. It is negative when Depth is, which flips the
        // effective wave upside down.
        const auto e = processor.parameterValue (prefix + "Depth") * processor.parameterValue ("motion");
        text (g, "EFFECTIVE DEPTH  " + oneDecimal (e * 100.0f) + " %", { 798, 310, 242, 22 }, 11.0f, haze);

        const auto wave = (int) processor.parameterValue (prefix + "Wave");
        juce::Path reference, effective;
        // 242 points from x 798 to 1039. The reference is drawn at a fixed 30 px amplitude and the
        // effective wave at 32 px times e, so full depth slightly overshoots the reference.
        for (int j = 0; j <= 241; ++j)
        {
            const auto u = (float) j / 241.0f, x = 798.0f + (float) j, w = flowWave (wave, u);
            if (j == 0)
            {
                reference.startNewSubPath (x, 363.0f - 30.0f * w);
                effective.startNewSubPath (x, 363.0f - 32.0f * e * w);
            }
            else
            {
                reference.lineTo (x, 363.0f - 30.0f * w);
                effective.lineTo (x, 363.0f - 32.0f * e * w);
            }
        }
        g.setColour (haze.withAlpha (0.22f));
        g.strokePath (reference, juce::PathStrokeType (1.0f));
        g.setColour (haze.withAlpha (0.3f));
        g.drawLine (798.0f, 363.0f, 1040.0f, 363.0f);
        g.setColour (ivory);
        g.strokePath (effective, juce::PathStrokeType (1.4f));
        // Tabs 1 and 2 read display slots 3 and 4. The dot at the right edge shows the live value
        // at the effective wave's 32 px scale. Slot 2 holds the follow level used below.
        const auto c = processor.modulationDisplay()[(size_t) t + 2].load();
        g.fillEllipse (1037.0f, 360.0f - 32.0f * c, 5.0f, 5.0f);
    }
    else if (t == 3)
    {
        const auto level = processor.modulationDisplay()[2].load();
        bar (g, { 282.0f, 403.0f, 180.0f, 4.0f }, level, 2.0f, ivory);
        text (g, "INPUT FOLLOW  " + oneDecimal (level * 100.0f) + "%", { 280, 414, 194, 21 }, 11.0f, haze);
    }
    // The hint is drawn under every Motion tab, Volume included.
    hint (g, motionHint(), { 280, 456, 770, 20 });
}
