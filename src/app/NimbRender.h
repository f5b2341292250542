#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <functional>

/** The offline renderer behind `nimb-render`: plays a file (or the built-in
    demo phrase) through the plug-in's processor and writes a 24-bit WAV, or,
    with `scene`, freezes what was played and exports the 20-second scene. */
namespace NimbRender
{
struct Options
{
    juce::File input;          // empty with demo
    juce::File output;
    bool demo = false;
    bool listParams = false;
    bool listPresets = false;
    bool scene = false;        // nimb-render scene IN OUT: export the frozen scene
    double holdAt = -1.0;      // scene: seconds into the input where Freeze goes on (-1 = its end)
    int factoryPreset = -1;    // applied after the state, before --set
    juce::File presetFile;
    juce::File stateFile;
    juce::StringPairArray settings; // parameter id -> value text
    double sampleRate = 0.0;   // demo input rate (0 = 48 kHz)
    int blockSize = 512;
    double tempo = 120.0;
    double tailSeconds = 5.0;
};

/** Parses the command line (without the program name). On failure returns
    an error with the one line to show. */
juce::Result parse (const juce::StringArray& arguments, Options& options);

/** The usage text. */
juce::String usage();

/** One line per parameter: id, name, range and default. */
juce::String parameterList();

/** The factory presets in menu order under their group names. */
juce::String presetList();

/** A factory preset by number (0..29) or by name (any letter case); -1 when none matches. */
int findFactoryPreset (const juce::String& nameOrNumber);

/** A few decaying piano-like notes and a chord, stereo, about five seconds. */
juce::AudioBuffer<float> demoPhrase (double sampleRate);

/** Renders and writes the output through a temporary file, so a failed
    render never leaves a partial file. progress receives 0..1. */
juce::Result render (const Options& options, const std::function<void (double)>& progress = {});

/** Writes a 24-bit WAV through a temporary file that replaces the target
    only after a complete write. */
juce::Result writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace NimbRender
