#pragma once

#include <juce_core/juce_core.h>

/** Note-division lists shared by the parameters, the engine and the editor.
    Beat lengths are in quarter notes. */
namespace NimbRhythm
{
/** Motion, Flow I and Flow II divisions (26 entries, not in musical order). */
extern const juce::StringArray motionNames;
extern const double motionBeats[26];

/** Rhythm, Filter, Echo and Auto Pan divisions (24 entries): eight plain
    values, then the same dotted, then triplet. */
extern const juce::StringArray stutterNames;

/** Beats of a motion-list index (clamped to the list). */
double motionBeatsAt (int index) noexcept;

/** Beats of a stutter-list index (clamped): 4 / 2^(i mod 8), x1.5 dotted,
    x2/3 triplet. */
double stutterBeatsAt (int index) noexcept;

/** A synced rate in Hz: clamp(bpm, 20, 400) / (beats x 60). */
double syncedRate (double bpm, double beats) noexcept;
} // namespace NimbRhythm
