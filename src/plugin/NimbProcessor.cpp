/*
 * Runs the plugin around the engine. The constructor builds the parameter tree and listens to
 * every parameter, and prepareToPlay prepares the capture store, engine and audition stage.
 * processBlock cleans the input into the dry copy, reads settings and host position, runs the
 * engine, finishes the block in the audition stage and publishes meters; blocks larger than the
 * audition capacity are processed in pieces. A held freeze clip survives re-preparation through
 * heldLock, restoreFrozen and the capture store's queue, while restoreRequested and restoreApplied
 * show readers whether a queued clip is still waiting.
 */
#include "NimbProcessor.h"
#include "../editor/NimbEditor.h"
#include "../engine/dsp/NimbResample.h"
#include "../state/NimbSceneExport.h"
#include "NimbParameters.h"

#include <cmath>

NimbProcessor::NimbProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, "NimbState", layout())
{
    // Records the index of the freeze parameter so parameterValueChanged can spot it; the index
    // keeps its initial value if no such id exists.
    const auto& all = getParameters();
    for (int i = 0; i < all.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]); withId != nullptr && withId->paramID == "freeze")
            freezeParameterIndex = i;

    presetLibrary.loadLibraryPreferences();
    // Listening to every parameter feeds gestures into editHistory; the destructor removes the
    // same listeners.
    for (auto* parameter : all)
        parameter->addListener (this);
}

NimbProcessor::~NimbProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

std::unique_ptr<NimbProcessor> NimbProcessor::makeSceneCopy (const juce::MemoryBlock& state)
{
    namespace scene = NimbSceneExport;
    // A separate instance built from saved state, sharing no parameters or buffers with this one.
    auto copy = std::make_unique<NimbProcessor>();
    copy->setStateInformation (state.getData(), (int) state.getSize());
    // Only the processed branch, whatever the live instance was listening to.
    copy->auditionStage.bypass.store (false);
    copy->auditionStage.wetSolo.store (true);
    copy->auditionStage.levelMatch.store (false);
    // Channel count, rate and block size come from NimbSceneExport, and prepareToPlay then sizes
    // everything for them.
    copy->setPlayConfigDetails (scene::numChannels, scene::numChannels, scene::sampleRate, scene::blockSize);
    copy->prepareToPlay (scene::sampleRate, scene::blockSize);
    return copy;
}

std::vector<juce::RangedAudioParameter*> NimbProcessor::rangedParameters() const
{
    std::vector<juce::RangedAudioParameter*> all;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            all.push_back (ranged);
    return all;
}

juce::RangedAudioParameter* NimbProcessor::findParameter (const juce::String& id) const
{
    // Returns null for an unknown id.
    return parameterTree.getParameter (id);
}

float NimbProcessor::parameterValue (const juce::String& id) const
{
    auto* value = parameterTree.getRawParameterValue (id);
    // An unknown id reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

void NimbProcessor::setValue (const juce::String& id, float value)
{
    if (auto* parameter = parameterTree.getParameter (id))
    {
        // The gesture lets the host record one automation edit; value is in real units and is
        // normalised first.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

NimbListening NimbProcessor::listening() const
{
    return { published.hostTempo.load(), auditionStage.bypass.load(), auditionStage.wetSolo.load(), auditionStage.levelMatch.load(),
             { auditionStage.learned[0].load(), auditionStage.learned[1].load() } };
}

void NimbProcessor::setListening (const NimbListening& settings)
{
    published.hostTempo.store (settings.hostTempo);
    auditionStage.bypass.store (settings.bypass);
    auditionStage.wetSolo.store (settings.wetSolo);
    auditionStage.levelMatch.store (settings.levelMatch);
    auditionStage.learned[0].store (settings.learned[0]);
    auditionStage.learned[1].store (settings.learned[1]);
    // Bumping the generation makes the audio thread restart level-match learning on its next block
    // without clearing the learned values just stored.
    ++auditionStage.matchGeneration;
}

bool NimbProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    // Only matching layouts are accepted: mono in with mono out, or stereo in with stereo out.
    return input == layouts.getMainOutputChannelSet()
           && (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}

void NimbProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Take the held moment before re-preparing, so it survives a rate change;
    // readers wait until it is queued again, so they never find nothing held.
    const juce::ScopedLock sl (heldLock);
    auto held = frozenClip();
    currentSampleRate.store (sampleRate);
    captureStore.prepare (sampleRate);
    nimbEngine.prepare (sampleRate);
    nimbEngine.setCaptureStore (&captureStore);
    auditionStage.prepare (sampleRate, maximumBlockSize);
    published.outputPeak.store (0.0f);
    // The held clip is requeued, resampled to the new rate if needed, only while Freeze is still
    // on.
    if (held != nullptr && freezeValue->load() > 0.5f)
        restoreFrozen (held);
}

void NimbProcessor::reset()
{
    nimbEngine.reset (freezeValue->load() > 0.5f);
}

void NimbProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Runs the full path with Bypass forced on, so the engine keeps running while the audition
    // stage crossfades to the dry copy, then restores the user's setting. hostBypassed is set
    // afterwards because processBlock clears it on entry.
    const bool previous = auditionStage.bypass.exchange (true);
    processBlock (buffer, midi);
    auditionStage.bypass.store (previous);
    auditionStage.hostBypassed.store (true);
}

void NimbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auditionStage.hostBypassed.store (false);
    juce::ScopedNoDenormals noDenormals;

    // An empty buffer, or a call before prepareToPlay has sized the dry copy, returns with the
    // buffer untouched.
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0 || auditionStage.capacity() == 0)
        return;

    if (buffer.getNumSamples() > auditionStage.capacity())
    {
        // Pieces never exceed capacity, so re-entering processBlock does not split them again.
        processSplit (buffer, midi);
        return;
    }

    // A pending freeze restore is applied before the engine runs, so this block already plays it.
    takeRestore();
    copyInput (buffer);

    const auto settings = settingsReader.read (auditionStage.wetSolo.load());
    double bpm = 120.0, ppq = 0.0;
    bool isPlaying = false;
    readHostPosition (bpm, ppq, isPlaying);

    nimbEngine.process (buffer, settings, bpm, ppq, isPlaying);
    published.frozenHeld.store (nimbEngine.isFrozen() && nimbEngine.frozenSamples() > 0);
    // editHistory.side() picks the level-match slot: 0 for A, anything above 0 for B.
    auditionStage.finish (buffer, editHistory.side());
    publish (buffer);
}

void NimbProcessor::processSplit (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // With capacity 65536, a 100000-sample block is processed as pieces of 65536 and 34464
    // samples, each seeing the whole MIDI buffer.
    const int piece = std::max (1, auditionStage.capacity());
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += piece)
    {
        const int length = std::min (piece, total - start);
        // part aliases the host's channel pointers from start, so processing writes in place.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        // Tells readHostPosition how far into the host block this piece begins.
        subBlockOffset += start;
        processBlock (part, midi);
        subBlockOffset -= start;
    }
}

void NimbProcessor::takeRestore()
{
    // A clip queued by restoreFrozen arrives here on the audio thread.
    if (auto* clip = captureStore.takePending())
    {
        if (freezeValue->load() > 0.5f)
            nimbEngine.restoreClip (*clip);
        // The clip is published and flagged as held before the request counts
        // as applied: a reader sees either the request or the held clip.
        published.frozenHeld.store (nimbEngine.isFrozen() && nimbEngine.frozenSamples() > 0);
        // Once this matches restoreRequested, frozenClip stops returning restoredClip and trusts
        // frozenHeld instead.
        restoreApplied.store (clip->request);
        captureStore.retire (clip);
    }
}

void NimbProcessor::copyInput (const juce::AudioBuffer<float>& buffer)
{
    auto& dry = auditionStage.dryCopy();
    const int numChannels = std::min (buffer.getNumChannels(), dry.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    float overall = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* in = buffer.getReadPointer (c);
        float* out = dry.getWritePointer (c);
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            // NaN and infinite samples become 0 in the dry copy that the meters, learning and the
            // Bypass path use; the engine still reads the buffer as given.
            out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
            peak = std::max (peak, std::abs (out[i]));
        }
        NimbAudition::raisePeak (auditionStage.channelPeaks[c], peak);
        overall = std::max (overall, peak);
    }
    // A mono input feeds the right input meter with the left peak.
    if (numChannels == 1)
        NimbAudition::raisePeak (auditionStage.channelPeaks[NimbAudition::inputRight], overall);
    auditionStage.inputPeak.store (overall);
    if (overall >= 1.0f)
        auditionStage.clip.store (true);
}

void NimbProcessor::readHostPosition (double& bpm, double& ppq, bool& isPlaying)
{
    bpm = 120.0;
    ppq = 0.0;
    isPlaying = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            // Tempo stays at 120 unless the host gives a positive, finite value.
            if (const auto tempo = position->getBpm(); tempo.hasValue() && *tempo > 0.0 && std::isfinite (*tempo))
                bpm = *tempo;
            const auto hostPpq = position->getPpqPosition();
            if (hostPpq.hasValue())
                ppq = *hostPpq;
            if (hostPpq.hasValue() && position->getIsPlaying())
            {
                // Moves ppq to this piece's start: at 120 bpm and 48 kHz, an offset of 24000
                // samples adds 1 beat.
                ppq += bpm * (subBlockOffset / std::max (currentSampleRate.load(), 1.0)) / 60.0;
                isPlaying = true;
            }
        }
    }
    // The tempo actually used, from the host or the fallback, is what listening() reports.
    published.hostTempo.store (bpm);
}

void NimbProcessor::publish (const juce::AudioBuffer<float>& buffer)
{
    // raisePeak only raises the protect peak; it never lowers it.
    NimbAudition::raisePeak (published.protectPeak, nimbEngine.protectPeak());
    const auto& totals = nimbEngine.modulationOutput();
    for (size_t k = 0; k < published.modulationTotals.size(); ++k)
        published.modulationTotals[k].store (totals[k]);

    float peak = 0.0f;
    // A cleared buffer reports a peak of 0 without scanning.
    if (! buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    published.outputPeak.store (peak);

    const auto& shown = nimbEngine.modulationDisplay();
    const float values[] = { shown.flow1Wave, shown.flow2Wave, shown.followLevel,
                             shown.flow1Output, shown.flow2Output, shown.followOutput };
    for (size_t k = 0; k < published.modulationDisplay.size(); ++k)
        published.modulationDisplay[k].store (values[k]);
    published.spaceDuckGain.store (nimbEngine.duckGain());
}

double NimbProcessor::getTailLengthSeconds() const
{
    // Hosts may ask from the audio thread: the reader neither allocates nor
    // passes on a broken value.
    const auto settings = settingsReader.read (false);
    // At least 30 seconds; with Refined on, a tail setting of 20 gives 2 × 20 + 3 = 43.
    double tail = 30.0;
    if (settings.refined)
        tail = std::max (2.0 * settings.spaceSettings.tail + 3.0, 30.0);
    const auto& echo = settings.finalEffects;
    if (echo.echoOn)
    {
        // A synced echo is counted with a fixed 12-second period whatever the tempo.
        const double period = echo.echoSync ? 12.0 : echo.echoTime / 1000.0;
        const double feedback = juce::jlimit (0.001, 0.8, (double) echo.echoFeedback);
        // Repeats until the echo has fallen by 60 dB, plus one: feedback 0.35 needs ceil(6.58) + 1
        // = 8 repeats, so an echoTime of 375 adds 3 seconds.
        const double repeats = std::ceil (std::log (0.001) / std::log (feedback)) + 1.0;
        tail += period * repeats;
    }
    return tail;
}

void NimbProcessor::parameterGestureChanged (int, bool starting)
{
    // Every start and end of a parameter gesture goes to editHistory.
    editHistory.gestureChanged (starting);
}

void NimbProcessor::parameterValueChanged (int index, float)
{
    // The editor must stop showing a held capture before the audio thread
    // has even seen the change.
    if (index == freezeParameterIndex)
        published.frozenHeld.store (false);
}

NimbClipPtr NimbProcessor::frozenClip() const
{
    const juce::ScopedLock sl (heldLock);
    if (! (freezeValue->load() > 0.5f))
        return nullptr;
    // While a queued clip has not been applied, that clip is the held one.
    if (restoreApplied.load() != restoreRequested)
        return restoredClip;
    if (published.frozenHeld.load())
        return const_cast<NimbCaptureStore&> (captureStore).read();
    return nullptr;
}

void NimbProcessor::restoreFrozen (NimbClipPtr clip)
{
    const juce::ScopedLock sl (heldLock);
    const double rate = currentSampleRate.load();
    // Resampling runs only when the rates differ: 88200 samples at 44.1 kHz become lround(48000 ×
    // 88200 / 44100) = 96000 at 48 kHz, capped at four seconds of the new rate.
    if (clip != nullptr && rate > 0.0 && clip->sampleRate != rate && clip->length > 0)
    {
        auto resampled = std::make_shared<NimbClip>();
        resampled->sampleRate = rate;
        resampled->length = std::min ((int) std::lround (rate * clip->length / clip->sampleRate), int (4.0 * rate));
        // Both of the clip's two channel vectors are resized and resampled.
        for (size_t c = 0; c < 2; ++c)
        {
            resampled->channels[c].resize ((size_t) resampled->length);
            nimbResampleLinear (clip->channels[c].data(), clip->length, clip->sampleRate, rate,
                                resampled->channels[c].data(), resampled->length);
        }
        clip = std::move (resampled);
    }
    restoredClip = clip;
    // queue returns the request number that restoreApplied must reach before frozenClip trusts
    // frozenHeld again.
    restoreRequested = captureStore.queue (clip);
}

juce::AudioProcessorEditor* NimbProcessor::createEditor()
{
    // The caller takes ownership of the returned editor.
    return new NimbEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Factory the plugin wrapper calls to create each instance.
    return new NimbProcessor();
}
