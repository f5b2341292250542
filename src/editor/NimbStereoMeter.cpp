#include "NimbStereoMeter.h"

#include "NimbDrawing.h"
#include "NimbPalette.h"
#include "text/NimbTooltips.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float fallPerSecond = 24.0f;     // the bar
constexpr float holdFallPerSecond = 18.0f; // the hold marker, after its second
constexpr double holdSeconds = 1.0;
constexpr double clipSeconds = 3.0;
constexpr double longestStep = 0.25; // a stalled editor never drops the bar at once
constexpr float barLeft = 43.0f;
constexpr float rows[]{ 9.0f, 22.0f }; // each channel's bar top

double systemSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

float instantLevel (float magnitude)
{
    return magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), -90.0f) : -90.0f;
}

float proportion (float db)
{
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}
} // namespace

NimbStereoMeter::NimbStereoMeter (std::atomic<float>& leftPeak, std::atomic<float>& rightPeak, const juce::String& name,
                                  Clock c)
    : meterName (name)
    , clock (c ? std::move (c) : Clock (systemSeconds))
{
    channels[0].peak = &leftPeak;
    channels[1].peak = &rightPeak;
    setName (name == "IN" ? "inputStereoMeter" : "outputStereoMeter");
    setTitle (name + " stereo peak meter");
    setTooltip (nimbTip (name + " / independent L and R sample peaks in dBFS. Scale: -60 to 0 dBFS; peak hold 1 "
                                "second; red clip indicator 3 seconds. This is not a LUFS or true-peak meter."));
}

bool NimbStereoMeter::tick()
{
    const auto now = clock();
    const auto dt = (float) (lastTick == 0.0 ? 1.0 / 30.0 : juce::jlimit (0.0, longestStep, now - lastTick));
    lastTick = now;

    for (auto& c : channels)
    {
        const auto v = c.peak->exchange (0.0f);
        const auto i = std::isfinite (v) ? instantLevel (v) : 0.0f;
        c.display = juce::jmax (i, c.display - fallPerSecond * dt);
        if (i >= c.hold)
        {
            c.hold = i;
            c.holdUntil = now + holdSeconds;
        }
        else if (now > c.holdUntil)
            c.hold = juce::jmax (c.display, c.hold - holdFallPerSecond * dt);
        if (!(v < 1.0f)) // a non-finite peak is an overload too
            c.clipUntil = now + clipSeconds;
    }

    // A meter resting at the floor stays as it is: no repaint, no cost. A
    // moving one repaints only the strips whose bar, marker or lamp moved;
    // its name and letters stay as they are.
    const auto showing = shown (now);
    auto changed = false;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto first = showing.begin() + (std::ptrdiff_t) (ch * 3);
        if (std::equal (first, first + 3, lastShown.begin() + (std::ptrdiff_t) (ch * 3)))
            continue;
        changed = true;
        // The marker reaches a pixel above and below the bar; one more for
        // antialiased edges.
        repaint (juce::Rectangle<float> (barLeft - 2.0f, rows[ch] - 2.0f, (float) getWidth() - barLeft + 2.0f, 9.0f)
                     .getSmallestIntegerContainer());
    }
    lastShown = showing;
    return changed;
}

std::array<float, 6> NimbStereoMeter::shown (double now) const
{
    std::array<float, 6> s{};
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto& c = channels[ch];
        s[ch * 3] = proportion (c.display);
        s[ch * 3 + 1] = c.hold > floorDb ? proportion (c.hold) : -1.0f;
        s[ch * 3 + 2] = now < c.clipUntil ? 1.0f : 0.0f;
    }
    return s;
}

void NimbStereoMeter::paint (juce::Graphics& g)
{
    using namespace NimbPalette;
    // Name, channel letters and bars each keep a clear gap at the 12 px text floor.
    g.setColour (haze);
    g.setFont (lyrical (12.0f));
    g.drawText (meterName, juce::Rectangle<int> (0, 5, 26, 24), juce::Justification::centredLeft, true);

    const auto length = (float) getWidth() - barLeft - 6.0f;
    const auto tickA = (float) (int) (barLeft + 0.5f * length), tickB = (float) (int) (barLeft + 0.8f * length);
    const auto now = clock();
    const char* letters[]{ "L", "R" };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto& c = channels[ch];
        const auto y = rows[ch];
        g.setColour (haze.withAlpha (0.8f));
        g.setFont (lyrical (12.0f));
        g.drawText (letters[ch], juce::Rectangle<float> (31.0f, y - 5.0f, 9.0f, 15.0f), juce::Justification::centred);

        g.setColour (juce::Colour (0x44495963));
        g.fillRoundedRectangle (barLeft, y, length, 5.0f, 2.0f);

        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xff8fbcb9), barLeft, sand, barLeft + length));
        g.fillRoundedRectangle (barLeft, y, length * proportion (c.display), 5.0f, 2.0f);

        if (c.hold > floorDb)
        {
            g.setColour (ivory);
            g.fillRect (barLeft + length * proportion (c.hold) - 1.0f, y - 1.0f, 1.0f, 7.0f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.drawVerticalLine ((int) tickA, y, y + 5.0f);
        g.drawVerticalLine ((int) tickB, y, y + 5.0f);

        g.setColour (now < c.clipUntil ? juce::Colour (0xfff2a38e) : juce::Colour (0x335d7581));
        g.fillRoundedRectangle (barLeft + length + 3.0f, y, 3.0f, 5.0f, 1.0f);
    }
}
