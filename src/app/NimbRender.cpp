/*
 * Turns parsed command-line options into an offline render. parse fills Options, and render reads
 * the input file or synthesises the demo phrase. It then builds a NimbProcessor and applies the
 * sound in a fixed order: saved state, factory preset, preset file, then single settings. The
 * audio then plays through the processor block by block under a steady play head. The plain path
 * renders input plus a silent tail in place and writes it with writeWav. The scene path plays up
 * to the hold point, switches Freeze on, plays one more block, and pumps the message queue until
 * the processor's asynchronous scene export reports back. Every failure comes back as a
 * juce::Result carrying the one line to print.
 */
#include "NimbRender.h"
#include "NimbMessagePump.h"
#include "plugin/NimbProcessor.h"
#include "state/NimbPresetFile.h"
#include "state/NimbSafeFile.h"
#include "state/NimbSceneExport.h"
#include "state/NimbXmlReader.h"

#include <cmath>
#include <optional>

namespace NimbRender
{
namespace
{
/** Feeds the processor a steady transport, as a host playing from bar one. */
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    // samples is the only moving state: play() advances it after each block, and every position
    // reported is derived from it.
    RenderPlayHead (double bpmToUse, double rate) : bpm (bpmToUse), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
        // Quarter notes elapsed at a fixed tempo: 96000 samples at 48 kHz and 120 BPM give 96000 /
        // 48000 × 120 / 60 = 4.0.
        info.setPpqPosition ((double) samples / sampleRate * bpm / 60.0);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 samples = 0;

private:
    double bpm, sampleRate;
};

juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }

bool parseNumber (const juce::String& text, double& value)
{
    // Surrounding spaces are dropped first; what else counts as a number is decided by the same
    // strict parser preset files go through.
    return NimbPresetFile::parseStrictNumber (text.trim(), value);
}

juce::Result applySettings (NimbProcessor& processor, const juce::StringPairArray& settings)
{
    // The first bad setting stops the loop and is returned; settings already applied before it
    // stay set on the processor.
    for (const auto& id : settings.getAllKeys())
    {
        auto* parameter = processor.parameters().getParameter (id);
        if (parameter == nullptr)
            return fail ("unknown parameter \"" + id + "\" (see --list-params)");

        double value = 0.0;
        const auto text = settings[id];
        if (! parseNumber (text, value))
            return fail ("value \"" + text + "\" for " + id + " is not a number");

        const auto range = parameter->getNormalisableRange();
        // The check is in the parameter's real units, before normalising, so an out-of-range value
        // is reported instead of being applied.
        if (value < range.start || value > range.end)
            return fail ("value " + text + " for " + id + " is outside " + juce::String (range.start) + " .. "
                         + juce::String (range.end));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    }
    return juce::Result::ok();
}

juce::Result readInput (const Options& options, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    if (options.demo)
    {
        // With --demo there is no file to check; the rate falls back to 48 kHz when --sample-rate
        // was not given and is still 0.
        sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;
        audio = demoPhrase (sampleRate);
        return juce::Result::ok();
    }
    if (! NimbSafeFile::isRegularFile (options.input)) // a FIFO would block, a device never end
        return fail ("cannot read input file " + options.input.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return fail ("unsupported or damaged audio file " + options.input.getFullPathName() + " (WAV or AIFF expected)");
    // 3600 × 384000 = 1,382,400,000 samples, an hour at the highest accepted rate; this also keeps
    // the length within int for the casts below.
    if (reader->lengthInSamples > (juce::int64) 3600 * 384000)
        return fail ("input file is longer than one hour");
    // Rates outside 8 kHz .. 384 kHz are refused, the same range --sample-rate accepts for the
    // demo.
    if (reader->numChannels < 1 || reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
        return fail ("input file has an unsupported channel count or sample rate");

    sampleRate = reader->sampleRate;
    // The buffer always has two channels, so everything downstream is stereo whatever the file
    // holds.
    audio.setSize (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    // A mono file fills only the left channel, so it is duplicated into the right.
    if (reader->numChannels == 1)
        audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
    return juce::Result::ok();
}
/** Plays samples from..to of the buffer through the processor in place. */
void play (NimbProcessor& processor, RenderPlayHead& playHead, juce::AudioBuffer<float>& audio, int from, int to,
           int blockSize, const std::function<void (double)>& progress)
{
    juce::MidiBuffer midi;
    // The last block is shortened to what is left: from 0 to 1100 with blockSize 512 plays 512,
    // 512, then 76 samples.
    for (int start = from; start < to; start += blockSize)
    {
        const int length = std::min (blockSize, to - start);
        // This buffer refers to audio's own channel memory from start onwards, so the processor
        // overwrites the audio in place with no copy; audio must have at least two channels.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        // The play head moves only after the block, so during processBlock it reports the position
        // of the block's first sample.
        playHead.samples += length;
        // Progress is measured against the whole buffer, not against from..to, so the two
        // consecutive calls of a scene render report one rising fraction.
        if (progress)
            progress ((double) (start + length) / audio.getNumSamples());
    }
}

juce::Result applyState (NimbProcessor& processor, const juce::File& file)
{
    const auto path = file.getFullPathName();
    juce::MemoryBlock data;
    // State files over 256 MiB, or ones that cannot be read, are refused before any parsing.
    if (NimbSafeFile::read (file, 256 * 1024 * 1024, data) != NimbSafeFile::ReadOutcome::ok)
        return fail ("cannot read state file " + path);
    // The host's binary block, or the same document as plain XML; both read
    // with the plug-in's own guards against hostile documents.
    auto xml = NimbXmlReader::fromStateBlob (data.getData(), (int) data.getSize());
    if (xml == nullptr)
        xml = NimbXmlReader::parse (data.getData(), data.getSize());
    // Either decoding must give a NimbState root; anything else is reported as not a saved state.
    if (xml == nullptr || ! xml->hasTagName ("NimbState"))
        return fail (path + " is not a saved Nimb plug-in state");
    juce::MemoryBlock block;
    // The document is wrapped in JUCE's binary form so setStateInformation receives the same kind
    // of block a host would hand it, whichever form the file held.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return juce::Result::ok();
}

/** The sound to render: a saved state, then a preset, then single settings. */
juce::Result applySound (NimbProcessor& processor, const Options& options)
{
    // Later steps are applied on top of earlier ones, so a preset goes over the saved state and
    // --set values go over both.
    if (options.stateFile != juce::File())
        if (auto r = applyState (processor, options.stateFile); r.failed())
            return r;
    // parse refuses --preset together with --preset-file, so at most one of these two branches
    // runs.
    if (options.factoryPreset >= 0)
        processor.preset (options.factoryPreset);
    if (options.presetFile != juce::File())
        if (auto r = processor.loadPreset (options.presetFile, false); r.failed())
            return fail ("cannot load preset " + options.presetFile.getFullPathName() + ": " + r.getErrorMessage());
    return applySettings (processor, options.settings);
}

/** Plays the input, turns Freeze on at the hold time and exports the scene
    the way the plug-in's "Export scene" does. */
juce::Result renderScene (const Options& options, NimbProcessor& processor, RenderPlayHead& playHead,
                          const juce::AudioBuffer<float>& input, double sampleRate,
                          const std::function<void (double)>& progress)
{
    const int length = input.getNumSamples();
    // holdAt of -1 means the end of the input; otherwise seconds round to the nearest sample, e.g.
    // 2.5 s at 48 kHz gives 120000.
    const int hold = options.holdAt < 0.0 ? length : (int) std::llround (options.holdAt * sampleRate);
    // A hold equal to the length is allowed: Freeze then goes on after the last input sample,
    // inside the extra block.
    if (hold > length)
        return fail ("--hold-at " + juce::String (options.holdAt) + " is beyond the end of the input");
    // Checked before playing, so a missing output folder fails at once rather than after the whole
    // input has been rendered.
    if (! options.output.getParentDirectory().isDirectory())
        return fail ("cannot write output: folder " + options.output.getParentDirectory().getFullPathName()
                     + " does not exist");

    // One more block after the input, so a hold at its very end takes effect.
    juce::AudioBuffer<float> audio (2, length + options.blockSize);
    // The extra block stays silent, so after the input ends only the processor's own output fills
    // it.
    audio.clear();
    for (int c = 0; c < 2; ++c)
        audio.copyFrom (c, 0, input, c, 0, length);
    // Freeze is switched between the two play calls, so the first block played with it on starts
    // exactly at hold.
    play (processor, playHead, audio, 0, hold, options.blockSize, progress);
    auto* freeze = processor.parameters().getParameter ("freeze");
    freeze->setValueNotifyingHost (1.0f);
    play (processor, playHead, audio, hold, audio.getNumSamples(), options.blockSize, progress);

    std::optional<juce::Result> outcome;
    // The export reports its result through a callback; storing it in outcome is what ends the
    // wait below.
    processor.exportScene (options.output, [&outcome] (juce::Result r) { outcome = r; });
    // The message queue is pumped by hand for up to 3,600,000 ms, one hour; a timeout is reported
    // as its own failure.
    if (! nimbPumpMessagesUntil ([&outcome] { return outcome.has_value(); }, 3600 * 1000))
        return fail ("the scene export did not finish");
    return *outcome;
}
} // namespace

juce::String presetList()
{
    juce::String text;
    // Groups and their index lists set the order; each index looks up a factory preset, and
    // columns are padded to 4, 20 and 7 characters so entries line up.
    for (const auto& group : nimbPresetGroups())
    {
        text << group.name << "\n";
        for (const int n : group.indices)
        {
            const auto& preset = nimbFactoryPresets()[(size_t) n];
            text << juce::String (n).paddedLeft (' ', 4) << "  " << juce::String (preset.name).paddedRight (' ', 20)
                 << juce::String (preset.family).paddedRight (' ', 7) << preset.instrument << "\n";
        }
    }
    return text;
}

int findFactoryPreset (const juce::String& nameOrNumber)
{
    const auto text = nameOrNumber.trim();
    // Digits alone are read only as a number: more than two digits, or a number at or past the
    // preset count, gives -1 without trying the text as a name, so "007" fails while "7" finds
    // preset 7 when it exists.
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
        return text.length() <= 2 && text.getIntValue() < (int) nimbFactoryPresets().size() ? text.getIntValue() : -1;
    // Names must match whole, ignoring letter case; the first match in table order wins.
    for (size_t n = 0; n < nimbFactoryPresets().size(); ++n)
        if (text.equalsIgnoreCase (nimbFactoryPresets()[n].name))
            return (int) n;
    return -1;
}

juce::String usage()
{
    return "usage: nimb-render IN.wav OUT.wav [SOUND] [--block N] [--tempo BPM] [--tail SECONDS]\n"
           "       nimb-render --demo OUT.wav [--sample-rate N] [SOUND] [...]\n"
           "       nimb-render scene IN.wav OUT.wav [SOUND] [--hold-at SECONDS] [--block N] [--tempo BPM]\n"
           "       nimb-render --list-params | --list-presets\n"
           "SOUND: [--state FILE] [--preset NAME_OR_NUMBER | --preset-file FILE.nimbpreset] [--set id=value ...]\n";
}

// Arguments are read left to right, each option consuming its value if it takes one; anything not
// starting with '-' (or a lone '-') is positional. A repeated option overwrites the earlier value,
// and the rules between options are checked only after the loop, so their order on the line does
// not matter.
juce::Result parse (const juce::StringArray& arguments, Options& options)
{
    juce::StringArray positional;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Takes the next argument as this option's value and advances i past it, so the loop does
        // not read it again; false when the line ends first.
        auto nextValue = [&] (juce::String& value)
        {
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        // The value must be present, parse as a number and lie within low..high inclusive;
        // otherwise the error names the option and its range.
        auto numberFor = [&] (double& target, double low, double high)
        {
            juce::String text;
            double value = 0.0;
            if (! nextValue (text) || ! parseNumber (text, value) || value < low || value > high)
                return fail (argument + " needs a number from " + juce::String (low) + " to " + juce::String (high));
            target = value;
            return juce::Result::ok();
        };

        if (argument == "--list-params")
            options.listParams = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--preset")
        {
            juce::String name;
            if (! nextValue (name))
                return fail ("--preset needs a name or number (see --list-presets)");
            options.factoryPreset = findFactoryPreset (name);
            if (options.factoryPreset < 0)
                return fail ("unknown preset \"" + name + "\" (see --list-presets)");
        }
        else if (argument == "--preset-file" || argument == "--state")
        {
            juce::String path;
            if (! nextValue (path))
                return fail (argument + " needs a file");
            (argument == "--state" ? options.stateFile : options.presetFile) =
                juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (argument == "--hold-at")
        {
            if (auto r = numberFor (options.holdAt, 0.0, 3600.0); r.failed())
                return r;
        }
        else if (argument == "--demo")
            options.demo = true;
        else if (argument == "--set")
        {
            juce::String pair;
            if (! nextValue (pair) || ! pair.containsChar ('='))
                return fail ("--set needs id=value");
            // Only the first '=' splits, so "mix=1=2" gives id "mix" and value "1=2", later
            // rejected as not a number; a repeated id replaces its earlier value.
            options.settings.set (pair.upToFirstOccurrenceOf ("=", false, false).trim(),
                                  pair.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (argument == "--sample-rate")
        {
            if (auto r = numberFor (options.sampleRate, 8000.0, 384000.0); r.failed())
                return r;
        }
        else if (argument == "--block")
        {
            double block = 0.0;
            if (auto r = numberFor (block, 1.0, 65536.0); r.failed())
                return r;
            // Truncated to whole samples: 512.9 becomes 512.
            options.blockSize = (int) block;
        }
        else if (argument == "--tempo")
        {
            if (auto r = numberFor (options.tempo, 20.0, 400.0); r.failed())
                return r;
        }
        else if (argument == "--tail")
        {
            if (auto r = numberFor (options.tailSeconds, 0.0, 600.0); r.failed())
                return r;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
            return fail ("unknown option " + argument + " (see --help)");
        else
            positional.add (argument);
    }

    // Listing needs no files, so the positional checks below are skipped.
    if (options.listParams || options.listPresets)
        return juce::Result::ok();
    if (options.factoryPreset >= 0 && options.presetFile != juce::File())
        return fail ("use --preset or --preset-file, not both");
    // Reading index 0 of an empty StringArray gives an empty string, so this test also works with
    // no positional arguments; "scene" is a keyword only in first place and only without --demo.
    if (! options.demo && positional[0] == "scene")
    {
        options.scene = true;
        positional.remove (0);
        if (positional.size() != 2)
            return fail ("scene needs an input and an output file");
    }
    if (options.holdAt >= 0.0 && ! options.scene)
        return fail ("--hold-at applies to scene only");
    // The demo takes just the output; otherwise input then output, so the output is always the
    // last positional.
    const int expected = options.demo ? 1 : 2;
    if (positional.size() != expected)
        return fail (options.demo ? "--demo needs one output file" : "need an input and an output file");
    if (options.sampleRate > 0.0 && ! options.demo)
        return fail ("--sample-rate applies to --demo only; files render at their own rate");

    // Relative paths resolve against the working directory, as --state and --preset-file do.
    if (! options.demo)
        options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[expected - 1]);
    return juce::Result::ok();
}

juce::String parameterList()
{
    // A throwaway processor supplies the parameter set; only ranged parameters are listed, and the
    // default is shown in real units by mapping its 0..1 value back through the range.
    NimbProcessor processor;
    juce::String text;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto range = ranged->getNormalisableRange();
            text << ranged->paramID.paddedRight (' ', 20) << ranged->getName (64).quoted().paddedRight (' ', 30)
                 << juce::String (range.start) << " .. " << juce::String (range.end)
                 << "  default " << juce::String (range.convertFrom0to1 (ranged->getDefaultValue())) << "\n";
        }
    return text;
}

juce::AudioBuffer<float> demoPhrase (double sampleRate)
{
    // Note start (s), MIDI note, velocity: a rising phrase, then a chord.
    struct Note { double start; int note; float velocity; };
    const Note notes[] = { { 0.0, 60, 0.8f }, { 0.45, 64, 0.7f }, { 0.9, 67, 0.75f }, { 1.35, 71, 0.65f },
                           { 1.8, 72, 0.7f }, { 2.6, 48, 0.6f }, { 2.6, 55, 0.55f }, { 2.6, 64, 0.55f },
                           { 2.6, 71, 0.5f }, { 2.6, 76, 0.45f } };
    const double length = 5.5;
    // 5.5 s of buffer; each note rings from its start to the end of the buffer, so the chord at
    // 2.6 s has 2.9 s to decay.
    juce::AudioBuffer<float> audio (2, (int) (length * sampleRate));
    audio.clear();
    for (const auto& n : notes)
    {
        // Equal temperament from A4: note 69 gives 440 Hz, note 60 about 261.6 Hz.
        const double frequency = 440.0 * std::pow (2.0, (n.note - 69) / 12.0);
        const int first = (int) (n.start * sampleRate);
        // The sine of the note number keeps pan within 0.2 .. 0.8, so no note sits wholly in one
        // channel.
        const float pan = 0.5f + 0.3f * std::sin ((float) n.note); // spread notes across the stereo field
        for (int i = first; i < audio.getNumSamples(); ++i)
        {
            const double t = (i - first) / sampleRate;
            // A 4 ms linear fade-in keeps each onset from starting with a jump.
            const double attack = std::min (t / 0.004, 1.0);
            // Partial h is stretched slightly sharp by 0.0004 × h², decays at 1.2 + 0.9 × h per
            // second and is scaled by 1/h; the fundamental thus decays at 2.1 per second.
            double sample = 0.0;
            for (int h = 1; h <= 6; ++h) // brighter partials die sooner, as on a piano
                sample += std::sin (juce::MathConstants<double>::twoPi * frequency * h * t * (1.0 + 0.0004 * h * h))
                          * std::exp (-t * (1.2 + 0.9 * h)) / h;
            // Each note is scaled by its velocity and a fixed 0.22, then added onto what earlier
            // notes left, so overlapping notes sum.
            const auto value = (float) (0.22 * n.velocity * attack * sample);
            audio.addSample (0, i, value * (1.0f - pan) * 2.0f * 0.5f);
            audio.addSample (1, i, value * pan * 2.0f * 0.5f);
        }
    }
    return audio;
}

juce::Result writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The folder is checked here so the message can name it; any other write failure gets the
    // generic message.
    if (! target.getParentDirectory().isDirectory())
        return fail ("cannot write output: folder " + target.getParentDirectory().getFullPathName() + " does not exist");
    if (! NimbSceneExport::writeWav (target, audio, sampleRate))
        return fail ("cannot write output file " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result render (const Options& options, const std::function<void (double)>& progress)
{
    juce::AudioBuffer<float> input;
    double sampleRate = 48000.0;
    // readInput sets sampleRate for both a file and the demo; 48000 is only its starting value.
    if (auto r = readInput (options, input, sampleRate); r.failed())
        return r;

    NimbProcessor processor;
    if (auto r = applySound (processor, options); r.failed())
        return r;

    RenderPlayHead playHead (options.tempo, sampleRate);
    // The play head is a local; it outlives every processBlock call because all playing happens
    // inside this function.
    processor.setPlayHead (&playHead);
    // Two inputs and two outputs, matching the stereo buffers readInput always produces.
    processor.setPlayConfigDetails (2, 2, sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    if (options.scene)
        return renderScene (options, processor, playHead, input, sampleRate, progress);

    // Output length is input plus tail, e.g. 10 s at 48 kHz with the default 5 s tail gives 480000
    // + 240000 = 720000 samples; the tail starts silent, so only the processor's decay fills it.
    const int total = input.getNumSamples() + (int) (options.tailSeconds * sampleRate);
    juce::AudioBuffer<float> output (2, total);
    output.clear();
    output.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    output.copyFrom (1, 0, input, 1, 0, input.getNumSamples());
    play (processor, playHead, output, 0, total, options.blockSize, progress);
    processor.releaseResources();
    return writeWav (options.output, output, sampleRate);
}
} // namespace NimbRender
