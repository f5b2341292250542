/*
 * Holds the note-division name lists and their beat lengths. Motion lengths come from a table in
 * list order, stutter lengths from a formula, and syncedRate turns either into Hz.
 */
#include "NimbRhythm.h"

namespace NimbRhythm
{
namespace
{
juce::StringArray makeStutterNames()
{
    const juce::StringArray plain { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128" };
    juce::StringArray names (plain);
    // This order (plain 0–7, dotted 8–15, triplet 16–23) is what stutterBeatsAt's formula relies
    // on.
    for (auto& n : plain) names.add (n + " dotted");
    for (auto& n : plain) names.add (n + " triplet");
    return names;
}
} // namespace

const juce::StringArray motionNames {
    "1/8", "1/4", "1/2", "1/1", "1/16", "1/32", "1/64", "1/128", "2/1", "4/1",
    "1/1 dotted", "1/2 dotted", "1/4 dotted", "1/8 dotted", "1/16 dotted", "1/32 dotted", "1/64 dotted", "1/128 dotted",
    "1/1 triplet", "1/2 triplet", "1/4 triplet", "1/8 triplet", "1/16 triplet", "1/32 triplet", "1/64 triplet", "1/128 triplet"
};

const double motionBeats[26] = {
    0.5, 1.0, 2.0, 4.0, 0.25, 0.125, 0.0625, 0.03125, 8.0, 16.0,
    6.0, 3.0, 1.5, 0.75, 0.375, 0.1875, 0.09375, 0.046875,
    8.0 / 3.0, 4.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0, 1.0 / 24.0, 1.0 / 48.0
};

const juce::StringArray stutterNames = makeStutterNames();

double motionBeatsAt (int index) noexcept
{
    // Indices outside 0..25 take the nearest end of the table.
    return motionBeats[juce::jlimit (0, 25, index)];
}

double stutterBeatsAt (int index) noexcept
{
    const int i = juce::jlimit (0, 23, index);
    // Index 10 gives 4 / 2^2 = 1 beat, and dotted makes it 1.5 ("1/4 dotted").
    const double plain = 4.0 / (double) (1 << (i % 8));
    return i < 8 ? plain : (i < 16 ? plain * 1.5 : plain * 2.0 / 3.0);
}

double syncedRate (double bpm, double beats) noexcept
{
    // At 120 bpm with a one-beat division this is 120 / 60 = 2 Hz.
    return juce::jlimit (20.0, 400.0, bpm) / (beats * 60.0);
}
} // namespace NimbRhythm
