/*
 * Builds a snapshot of which modules are audible and what each modulation route does, from
 * processor parameters and atomics. The constructor sets the bypass, wet-branch and knob fields
 * first, because routeStatus reads them for each of the three routes. Each effective route widens
 * the low and high modulation bounds at its destination. readMovement then fills the live values;
 * it can be called again on an existing snapshot and reports whether anything moved. moduleTooltip
 * turns the same flags into bilingual hints.
 */
#include "NimbActivity.h"

namespace
{
// Values at or below this count as silent; it is the threshold for mix, transform, space, motion
// and route depth.
constexpr float audibleFloor = 0.0001f;

juce::String bilingual (const char* english, const char* chinese)
{
    // The Chinese literal is decoded explicitly as UTF-8, while the English part is built as a
    // plain ASCII string.
    return juce::String (english) + "\n" + juce::String::fromUTF8 (chinese);
}
} // namespace

const juce::StringArray& NimbActivity::targetNames()
{
    // The order matches the route type codes 0..6, so a type indexes its own name directly.
    static const juce::StringArray names{ "Off", "Position", "Grain shape", "Tone", "Shimmer", "Drift", "Space width" };
    return names;
}

NimbActivity::NimbActivity (const NimbProcessor& p)
{
    const auto value = [&p] (const char* id) { return p.parameterValue (id); };
    const auto& audition = p.audition();

    // Either the plug-in's own bypass or the host's bypass counts as bypassed.
    bypassed = audition.bypass.load() || audition.hostBypassed.load();
    refined = value ("refined") > 0.5f;
    transformValue = value ("transform");
    freezeValue = value ("freeze");
    spaceValue = value ("space");
    // Wet solo makes the wet branch audible whatever Mix is; otherwise Mix must be above the
    // floor, and either Refined mode is on or Transform is nonzero.
    wetAudible = !bypassed && (audition.wetSolo.load() ||
                               (value ("mix") > audibleFloor && (refined || transformValue > audibleFloor)));

    const char* prefixes[]{ "flow1", "flow2", "follow" };
    const auto motionAmount = value ("motion");
    for (size_t i = 0; i < routes.size(); ++i)
    {
        const juce::String prefix (prefixes[i]);
        auto& r = routes[i];
        // The value is truncated, then clamped to 0..6, so it can safely index targetNames and the
        // 7-entry arrays; for example, 3.9 gives 3 (Tone) and 9 gives 6.
        r.type = juce::jlimit (0, 6, (int) p.parameterValue (prefix + "Target"));
        r.target = targetNames()[r.type];
        // Depth is scaled by Motion, so Motion at zero zeroes every route; for example, depth 0.8
        // with Motion 0.5 gives 0.4.
        r.depth = p.parameterValue (prefix + "Depth") * motionAmount;
        // routeStatus reads refined, bypassed, wetAudible and the stored knob values, so all of
        // them must be set before this loop.
        r.status = routeStatus (r.type, r.depth);
        r.ok = r.status.isEmpty();
        if (!r.ok)
            continue;

        // A Flow swings both ways whatever its sign; Follow only moves the
        // way its depth points, since the input level is never negative.
        const auto t = (size_t) r.type;
        const bool follow = i == 2;
        // For example, a Flow at -0.4 widens its destination to -0.4..+0.4, while a Follow at -0.4
        // adds -0.4 below and nothing above.
        modLow[t] += follow ? juce::jmin (r.depth, 0.0f) : -std::abs (r.depth);
        modHigh[t] += follow ? juce::jmax (r.depth, 0.0f) : std::abs (r.depth);
    }
    // readMovement is gated on wetAudible and refined, so it must run after both are set.
    readMovement (p);

    const auto anyRouteOk = routes[0].ok || routes[1].ok || routes[2].ok;
    // With Freeze on, Transform stays active even when its amount is zero.
    active[transform] = wetAudible && (transformValue > audibleFloor || freezeValue > 0.5f);
    // Outside Refined mode, Space counts as active even with its knob at zero.
    active[space] = wetAudible && (!refined || spaceValue > audibleFloor);
    active[motion] =
        wetAudible && motionAmount > audibleFloor && (!refined || value ("motionBreath") > audibleFloor || anyRouteOk);
    active[tone] = wetAudible;
    // Shimmer needs Space to be active; a positive modulation ceiling at Shimmer (code 4) also
    // makes it active with the knob at zero.
    active[shimmer] = active[space] && (value ("shimmer") > 0.0f || modHigh[4] > 0.0f);
    active[drift] = wetAudible && (value ("drift") > 0.0f || modHigh[5] > 0.0f);
    // The final effects ignore wetAudible, but all of them stay false while bypassed.
    if (!bypassed)
    {
        active[filter] = value ("filterOn") > 0.5f;
        active[echo] = value ("echoOn") > 0.5f && value ("echoMix") > 0.0f;
        active[autoPan] = value ("panOn") > 0.5f && value ("panDepth") > 0.0f;
        active[rhythm] = value ("stutterOn") > 0.5f && value ("stutterDepth") > 0.0f;
    }
}

bool NimbActivity::readMovement (const NimbProcessor& p)
{
    auto changed = false;
    // take stores each new value and latches changed on any exact float difference.
    const auto take = [&changed] (float& shown, float now)
    {
        changed = changed || shown != now;
        shown = now;
    };
    for (size_t i = 0; i < routes.size(); ++i)
        take (routes[i].now, p.modulationDisplay()[3 + i].load());
    const auto moving = wetAudible && refined;
    // The loop starts at 1 so entry 0 (no destination) stays 0; unless the wet branch is audible
    // in Refined mode, every destination reads 0.
    for (size_t k = 1; k < modNow.size(); ++k)
        take (modNow[k], moving ? p.modulationTotals()[k].load() : 0.0f);
    return changed;
}

juce::String NimbActivity::routeStatus (int type, float depth) const
{
    // The checks run in priority order and the first one that applies is reported; for example, a
    // destination-less route in Refined mode while bypassed reports "Paused by Bypass".
    if (!refined)
        return "Refined mode only";
    if (bypassed)
        return "Paused by Bypass";
    if (!wetAudible)
        return "Wet branch muted";
    if (type == 0)
        return "No destination";
    if (std::abs (depth) < audibleFloor)
        return "Depth at zero";
    // Position and Grain shape (types 1 and 2) need Transform or Freeze; Shimmer and Space width
    // (types 4 and 6) need Space.
    if ((type == 1 || type == 2) && transformValue < audibleFloor && freezeValue < 0.5f)
        return "Transform at zero";
    if ((type == 4 || type == 6) && spaceValue < audibleFloor)
        return "Space at zero";
    // An empty status means the route is effective; the constructor derives ok from it.
    return {};
}

juce::String NimbActivity::moduleTooltip (int module) const
{
    const auto details = bilingual ("Click to view details.", "點一下打開細部設定，調整這個效果的聲音。");
    // Only these five modules get tailored hints; any other module, and any module that is already
    // active, gets the generic text.
    const auto explained =
        module == space || module == motion || module == tone || module == shimmer || module == drift;
    if (!explained || active[(size_t) module])
        return details;
    // Bypass is checked before the muted wet branch because bypass also forces wetAudible false,
    // and the Bypass hint is the more useful one.
    if (bypassed)
        return bilingual ("Turn off Bypass to hear the effects. Click to view details.",
                          "先關閉 Bypass 才能聽到效果；點一下可打開細部設定。");
    if (!wetAudible)
        return bilingual ("Turn up Mix to hear the sound-shaping effects. Click to view details.",
                          "先把 Mix 往右轉，混入效果音，才聽得到這些變化；點一下可看細部設定。");
    switch (module)
    {
    case space:
        return bilingual ("Turn up the Space knob to add reverb. Click to fine-tune it.",
                          "把 Space 旋鈕往右轉才會加入殘響；點一下可調空間與尾韻。");
    case motion:
        return bilingual (
            "Turn up Motion; add Volume Depth or a Flow / Follow destination for movement.",
            "把 Motion 旋鈕往右轉才會有變化；若仍沒反應，也要開 Volume Depth，或替 Flow／Follow 選目標。");
    case shimmer:
        // When Space is also at zero, Shimmer's hint asks for both knobs, because Shimmer is
        // active only while Space is.
        if (spaceValue < audibleFloor)
            return bilingual ("Turn up Space and Shimmer to hear the pitched glow. Click to fine-tune it.",
                              "先把 Space 和 Shimmer 旋鈕往右轉，才聽得到殘響裡的高音光澤；點一下可細調。");
        return bilingual ("Turn up the Shimmer knob to add pitched glow. Click to fine-tune it.",
                          "把 Shimmer 旋鈕往右轉才會加入高音光澤；點一下可調音程與柔和程度。");
    case drift:
        return bilingual ("Turn up the Drift knob to add slow pitch wander. Click to fine-tune it.",
                          "把 Drift 旋鈕往右轉才會讓音高緩慢晃動；點一下可調快慢與自然感。");
    default:
        return details; // Tone
    }
}
