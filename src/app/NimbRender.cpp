#include "NimbRender.h"
#include "plugin/NimbProcessor.h"

#include <cmath>

namespace NimbRender
{
namespace
{
/** Feeds the processor a steady transport, as a host playing from bar one. */
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double bpmToUse, double rate) : bpm (bpmToUse), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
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
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    char* end = nullptr;
    const auto bytes = trimmed.toStdString();
    value = std::strtod (bytes.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite (value);
}

juce::Result applySettings (NimbProcessor& processor, const juce::StringPairArray& settings)
{
    for (const auto& id : settings.getAllKeys())
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            return fail ("unknown parameter \"" + id + "\" (see --list-params)");

        double value = 0.0;
        const auto text = settings[id];
        if (! parseNumber (text, value))
            return fail ("value \"" + text + "\" for " + id + " is not a number");

        const auto range = parameter->getNormalisableRange();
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
        sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;
        audio = demoPhrase (sampleRate);
        return juce::Result::ok();
    }
    if (! options.input.existsAsFile())
        return fail ("cannot read input file " + options.input.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return fail ("unsupported or damaged audio file " + options.input.getFullPathName() + " (WAV or AIFF expected)");
    if (reader->lengthInSamples > (juce::int64) 3600 * 384000)
        return fail ("input file is longer than one hour");
    if (reader->numChannels < 1 || reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
        return fail ("input file has an unsupported channel count or sample rate");

    sampleRate = reader->sampleRate;
    audio.setSize (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    if (reader->numChannels == 1)
        audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
    return juce::Result::ok();
}
} // namespace

juce::String usage()
{
    return "usage: nimb-render IN.wav OUT.wav [--set id=value ...] [--block N] [--tempo BPM] [--tail SECONDS]\n"
           "       nimb-render --demo OUT.wav [--sample-rate N] [--set id=value ...] [...]\n"
           "       nimb-render --list-params\n";
}

juce::Result parse (const juce::StringArray& arguments, Options& options)
{
    juce::StringArray positional;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        auto nextValue = [&] (juce::String& value)
        {
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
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
        else if (argument == "--demo")
            options.demo = true;
        else if (argument == "--set")
        {
            juce::String pair;
            if (! nextValue (pair) || ! pair.containsChar ('='))
                return fail ("--set needs id=value");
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
        else if (argument.startsWith ("--"))
            return fail ("unknown option " + argument);
        else
            positional.add (argument);
    }

    if (options.listParams)
        return juce::Result::ok();
    const int expected = options.demo ? 1 : 2;
    if (positional.size() != expected)
        return fail (options.demo ? "--demo needs one output file" : "need an input and an output file");
    if (options.sampleRate > 0.0 && ! options.demo)
        return fail ("--sample-rate applies to --demo only; files render at their own rate");

    if (! options.demo)
        options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[expected - 1]);
    return juce::Result::ok();
}

juce::String parameterList()
{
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
    juce::AudioBuffer<float> audio (2, (int) (length * sampleRate));
    audio.clear();
    for (const auto& n : notes)
    {
        const double frequency = 440.0 * std::pow (2.0, (n.note - 69) / 12.0);
        const int first = (int) (n.start * sampleRate);
        const float pan = 0.5f + 0.3f * std::sin ((float) n.note); // spread notes across the stereo field
        for (int i = first; i < audio.getNumSamples(); ++i)
        {
            const double t = (i - first) / sampleRate;
            const double attack = std::min (t / 0.004, 1.0);
            double sample = 0.0;
            for (int h = 1; h <= 6; ++h) // brighter partials die sooner, as on a piano
                sample += std::sin (juce::MathConstants<double>::twoPi * frequency * h * t * (1.0 + 0.0004 * h * h))
                          * std::exp (-t * (1.2 + 0.9 * h)) / h;
            const auto value = (float) (0.22 * n.velocity * attack * sample);
            audio.addSample (0, i, value * (1.0f - pan) * 2.0f * 0.5f);
            audio.addSample (1, i, value * pan * 2.0f * 0.5f);
        }
    }
    return audio;
}

juce::Result writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (! target.getParentDirectory().isDirectory())
        return fail ("cannot write output: folder " + target.getParentDirectory().getFullPathName() + " does not exist");

    juce::TemporaryFile temporary (target);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return fail ("cannot write output file " + target.getFullPathName());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return fail ("cannot create a WAV writer for " + target.getFullPathName());
        stream.release(); // the writer owns the stream now
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return fail ("writing " + target.getFullPathName() + " failed");
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace output file " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result render (const Options& options, const std::function<void (double)>& progress)
{
    juce::AudioBuffer<float> input;
    double sampleRate = 48000.0;
    if (auto r = readInput (options, input, sampleRate); r.failed())
        return r;

    NimbProcessor processor;
    if (auto r = applySettings (processor, options.settings); r.failed())
        return r;

    RenderPlayHead playHead (options.tempo, sampleRate);
    processor.setPlayHead (&playHead);
    processor.setPlayConfigDetails (2, 2, sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    const int total = input.getNumSamples() + (int) (options.tailSeconds * sampleRate);
    juce::AudioBuffer<float> output (2, total);
    output.clear();
    output.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    output.copyFrom (1, 0, input, 1, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += options.blockSize)
    {
        const int length = std::min (options.blockSize, total - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        playHead.samples += length;
        if (progress)
            progress ((double) (start + length) / total);
    }
    processor.releaseResources();
    return writeWav (options.output, output, sampleRate);
}
} // namespace NimbRender
