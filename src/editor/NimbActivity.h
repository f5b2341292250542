#pragma once

#include "../plugin/NimbProcessor.h"

#include <array>

/** What the editor shows, thirty times a second, about whether each module
    is audible and what the modulation does: a snapshot built from the
    parameters' raw values and the processor's published atomics. Each value
    is read separately, so the picture is good for display but not atomic.
    Building one consumes nothing; the editor owns the exchanges. */
class NimbActivity
{
public:
    /** One modulation source (Flow I, Flow II, Follow). */
    struct Route
    {
        juce::String target; ///< name of the destination in the target list
        juce::String status; ///< empty when the route is effective
        int type = 0;        ///< 0 none, 1 Position, 2 Grain shape, 3 Tone, 4 Shimmer, 5 Drift, 6 Space width
        float depth = 0.0f;  ///< the route's depth x Motion
        float now = 0.0f;    ///< the live contribution at its destination
        bool ok = false;
    };

    /** Module buttons, in the order of `active`. */
    enum Module
    {
        transform,
        space,
        motion,
        tone,
        shimmer,
        drift,
        filter,
        echo,
        autoPan,
        rhythm
    };

    explicit NimbActivity (const NimbProcessor& processor);

    std::array<Route, 3> routes;
    std::array<bool, 10> active{};
    /** Indexed by destination code; entry 0 is always 0. */
    std::array<float, 7> modLow{}, modHigh{}, modNow{};
    bool bypassed = false, wetAudible = false, refined = false;

    /** Reads again the values the audio moves all the time (each route's live
        contribution, the modulation now at each destination); true when any
        differs from what this snapshot held. */
    bool readMovement (const NimbProcessor& processor);

    /** The module button's bilingual tooltip (English, line break, Chinese). */
    juce::String moduleTooltip (int module) const;

    /** The destination names of the modulation target list. */
    static const juce::StringArray& targetNames();

private:
    juce::String routeStatus (int type, float depth) const;

    float transformValue = 0.0f, freezeValue = 0.0f, spaceValue = 0.0f;
};
