#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

/** A small horizontal stereo peak meter ("IN" or "OUT"): one bar per channel
    on a -60..0 dBFS scale, a peak-hold marker and a red clip lamp. The audio
    thread keeps running maxima of each channel's sample magnitude; `tick`
    takes them by exchanging them with 0, so no peak between two ticks is
    lost. Times come from `clock` (seconds), replaceable so the ballistics
    can be driven by a test. */
class NimbStereoMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Clock = std::function<double()>;

    NimbStereoMeter (std::atomic<float>& leftPeak, std::atomic<float>& rightPeak, const juce::String& name,
                     Clock clock = {});

    /** Consumes the peaks, updates the levels and repaints when what the
        meter shows has changed; once per editor tick. True when it changed
        (false for a meter at rest). */
    bool tick();
    void paint (juce::Graphics&) override;

    float displayLevel (int channel) const noexcept { return channels[(size_t) channel].display; }
    float holdLevel (int channel) const noexcept { return channels[(size_t) channel].hold; }
    bool clipLit (int channel) const { return clock() < channels[(size_t) channel].clipUntil; }

    static constexpr float floorDb = -60.0f;

private:
    struct Channel
    {
        std::atomic<float>* peak;
        float display = floorDb;
        float hold = floorDb;
        double holdUntil = 0.0;
        double clipUntil = 0.0;
    };

    /** What the painting shows: bar, hold marker and clip lamp per channel. */
    std::array<float, 6> shown (double now) const;

    std::array<Channel, 2> channels;
    std::array<float, 6> lastShown{ -2.0f };
    juce::String meterName;
    Clock clock;
    double lastTick = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbStereoMeter)
};
