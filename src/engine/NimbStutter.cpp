/*
 * Records the input into one of three circular capture buffers and, per sample, blends the dry
 * input with a Repeat slice, a duty-cycle gate or a tremolo wave, scaled by the on fade and the
 * depth. begin runs once per block: it sets the smoother targets and the cycle rate, and when
 * synced and playing it locks the phase to the host position. tick runs per sample; in Repeat
 * mode, at each phase wrap it may capture a new slice from the buffer being recorded and then hand
 * recording to the buffer the outgoing voice frees. The recording buffer and the two voices'
 * sources are then always three different buffers. prepare must run before tick, which does
 * nothing while bufferLength is zero.
 */
#include "NimbStutter.h"
#include "NimbRhythm.h"
#include "dsp/NimbFastMath.h"

#include <algorithm>
#include <cmath>

namespace
{

inline float cleanSample (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** A settings value held to its parameter range; a non-finite one falls back
    to the parameter's default. */
inline float held (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}

inline double fractionalPart (double x) noexcept
{
    const double f = x - std::floor (x);
    return f >= 1.0 ? 0.0 : f; // a tiny negative value rounds up to exactly 1
}

inline float raisedCosine (float x) noexcept { return nimbRaisedCosine (juce::jlimit (0.0f, 1.0f, x)); }

// The same tanh above and below the line, so the wave reaches 0 and 1 exactly.
const float tanhThree = nimbTanh (3.0f);
} // namespace

void NimbStutter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Twenty seconds plus two samples, e.g. 960002 at 48 kHz; tick keeps slice lengths at or below
    // bufferLength - 1.
    bufferLength = (int) std::ceil (20.0 * sampleRate) + 2;
    for (auto& c : captures)
    {
        c.left.assign ((size_t) bufferLength, 0.0f);
        c.right.assign ((size_t) bufferLength, 0.0f);
    }

    onFade.reset (sampleRate, 0.01);
    depth.reset (sampleRate, 0.015);
    sliceFade.reset (sampleRate, 0.01);
    rate.reset (sampleRate, 0.03);
    duty.reset (sampleRate, 0.015);
    edge.reset (sampleRate, 0.015);
    tremoloFade.reset (sampleRate, 0.015);
    wave.reset (sampleRate, 0.025);

    // reset runs last so the smoothers' current values are set only after prepare has given them
    // their ramp times.
    reset();
}

void NimbStutter::reset()
{
    // The capture buffers keep their contents: the fill counts guard every read.
    for (auto& c : captures)
        c.writeIndex = c.fill = 0;
    recording = 0;
    // Sources 1 and 2 differ from the recording buffer 0, so each buffer starts in exactly one
    // role.
    current = Voice { 1, 0, 1, 0.0, false, false };
    previous = Voice { 2, 0, 1, 0.0, false, false };
    phase = 0.0;
    // previousPhase above phase makes the first tick count as a cycle wrap, so Repeat can capture
    // at once.
    previousPhase = 1.0;
    cyclesSinceCapture = 0;
    fadeProgress = 1.0;
    fadeIncrement = 0.0;
    declick = 0.0;
    declickLeft = declickRight = lastLeft = lastRight = 0.0f;
    resyncRequested = ready = false;

    onFade.setCurrentAndTargetValue (0.0f);
    depth.setCurrentAndTargetValue (1.0f);
    sliceFade.setCurrentAndTargetValue (0.0f);
    rate.setCurrentAndTargetValue (8.0f);
    duty.setCurrentAndTargetValue (0.8f);
    edge.setCurrentAndTargetValue (2.0f);
    tremoloFade.setCurrentAndTargetValue (0.0f);
    wave.setCurrentAndTargetValue (0.0f);
}

void NimbStutter::begin (const Settings& s, double bpm, double ppq, bool isPlaying)
{
    if (! std::isfinite (bpm))
        bpm = 120.0;

    settings = s;
    tremoloFade.setTargetValue (s.mode == 2 ? 1.0f : 0.0f);
    wave.setTargetValue ((float) juce::jlimit (0, 2, s.tremoloWave));
    onFade.setTargetValue (s.stutterOn ? 1.0f : 0.0f);
    depth.setTargetValue (held (s.stutterDepth, 0.0f, 1.0f, 1.0f));
    duty.setTargetValue (held (s.stutterDuty, 0.05f, 1.0f, 0.8f));
    edge.setTargetValue (held (s.stutterEdge, 0.05f, 20.0f, 2.0f));

    const double beats = NimbRhythm::stutterBeatsAt (s.stutterDivision);
    const double r = s.stutterSync ? NimbRhythm::syncedRate (bpm, beats)
                                   : (double) held (s.stutterRate, 0.1f, 200.0f, 8.0f);
    rate.setTargetValue ((float) r);

    if (s.stutterSync && isPlaying && std::isfinite (ppq))
    {
        // The host's place within one cycle, e.g. ppq 5.5 with 2 beats per cycle gives 0.75.
        const double host = fractionalPart (ppq / beats);
        const double d = std::abs (host - phase);
        // Wrap-around distance; a jump counts only beyond two samples of phase advance (2 * 8 /
        // 48000, about 0.00033, at 8 Hz) and only after a tick has run.
        if (std::min (d, 1.0 - d) > 2.0 * r / sampleRate && ready)
            resyncRequested = true;
        phase = host;
        // The rate jumps to its target so the phase cannot drift from the host during a glide.
        rate.setCurrentAndTargetValue ((float) r);
    }

    if (! s.stutterOn && onFade.getCurrentValue() < 1.0e-4f)
    {
        current.active = previous.active = false;
        sliceFade.setCurrentAndTargetValue (0.0f);
    }

    // Once Repeat has faded out under another mode its slice is dropped, so a
    // later return to Repeat starts from fresh audio instead of replaying a
    // slice captured long ago.
    if (s.mode != 0 && sliceFade.getCurrentValue() < 1.0e-4f)
        current.active = previous.active = false;
}

NimbStutter::StereoSample NimbStutter::readVoice (Voice& v) const noexcept
{
    const int length = v.length;
    // Crossfade length: 20 percent of the slice or 5 ms, whichever is shorter; a 6000-sample slice
    // at 48 kHz gives min (1200, 240) = 240, and loop is 5760.
    const double x = std::min (0.2 * length, 0.005 * sampleRate);
    const double loop = length - x;
    // Without Pitch Lock the cycle phase sweeps the loop body once per cycle.
    const double p = v.pitchLock ? v.position : loop * phase;

    const auto& source = captures[(size_t) juce::jlimit (0, 2, v.source)];
    const double last = length - 1;
    auto read = [&] (double position) noexcept
    {
        const int i = (int) position;
        const auto frac = (float) (position - i);
        // The next sample is held at the slice end; a and b need at most one wrap, since start and
        // length are both below bufferLength.
        int a = v.start + i, b = v.start + std::min (i + 1, length - 1);
        if (a >= bufferLength) a -= bufferLength;
        if (b >= bufferLength) b -= bufferLength;
        return StereoSample { source.left[(size_t) a] + frac * (source.left[(size_t) b] - source.left[(size_t) a]),
                              source.right[(size_t) a] + frac * (source.right[(size_t) b] - source.right[(size_t) a]) };
    };
    const auto head = read (juce::jlimit (0.0, last, x + p));
    // The tail reads the slice start: as p nears loop, head covers the last x samples and tail the
    // first x. On the wrap, head resumes at x, exactly where tail ended.
    const auto tail = read (juce::jlimit (0.0, last, x + p - loop));

    if (v.pitchLock)
    {
        v.position += 1.0;
        if (v.position >= loop)
            v.position -= loop;
    }

    // w rises from 0 to 1 as p goes from loop - x to loop, and stays 0 before that.
    const float w = nimbRaisedCosine (juce::jlimit (0.0, 1.0, (x + p - loop) / x));
    return { head.left * (1.0f - w) + tail.left * w, head.right * (1.0f - w) + tail.right * w };
}

void NimbStutter::captureSlice (int length, float rateHz) noexcept
{
    auto& rec = captures[(size_t) recording];
    // The outgoing previous voice's buffer is freed to become the next recording buffer.
    const int freed = previous.source;
    previous = current;
    // The slice is the last length samples written; the caller has checked that fill covers them.
    int start = rec.writeIndex - length;
    if (start < 0)
        start += bufferLength;
    current = Voice { recording, start, length, 0.0, true, settings.stutterPitchLock };

    recording = freed;
    captures[(size_t) recording].writeIndex = 0;
    // Resetting fill keeps reads of this buffer's stale samples from counting as recorded audio.
    captures[(size_t) recording].fill = 0;

    // Crossfade only when there is an old voice to fade from; otherwise the fade counts as
    // finished.
    fadeProgress = previous.active ? 0.0 : 1.0;
    // 10 ms, or 0.4 of a cycle when that is shorter, so it ends before the next boundary.
    fadeIncrement = 1.0 / std::max (sampleRate * std::min (0.4 / rateHz, 0.01), 1.0);
    cyclesSinceCapture = 0;
}

void NimbStutter::tick (float& left, float& right)
{
    if (bufferLength == 0) // not prepared: nothing to run on
        return;

    // Non-finite input becomes zero so it never reaches the buffers or the output.
    const float inL = cleanSample (left), inR = cleanSample (right);

    auto& rec = captures[(size_t) recording];
    rec.left[(size_t) rec.writeIndex] = inL;
    rec.right[(size_t) rec.writeIndex] = inR;
    if (++rec.writeIndex >= bufferLength)
        rec.writeIndex = 0;
    rec.fill = std::min (rec.fill + 1, bufferLength);

    // All smoothers step on every sample, including bypassed ones, so their ramps keep time.
    const float on = onFade.getNextValue();
    const float amount = depth.getNextValue();
    const float r = rate.getNextValue();
    const float dutyValue = duty.getNextValue();
    const float edgeValue = edge.getNextValue();
    const float t = tremoloFade.getNextValue();
    const float waveValue = wave.getNextValue();

    if (! settings.stutterOn && on == 0.0f && ! current.active && declick == 0.0)
    {
        // Off and faded out, the output is the input. The capture above keeps
        // recording and the cycle keeps turning, so a return is exactly what
        // it would have been.
        sliceFade.setTargetValue (0.0f);
        // Stepped so the slice fade still ramps down while bypassed.
        sliceFade.getNextValue();
        endSample (inL, inR, r);
        left = inL;
        right = inR;
        return;
    }

    const double cycle = sampleRate / r;
    // Pitch Lock slices last at least 200 ms: a 3000-sample cycle at 48 kHz still gives a
    // 9600-sample slice.
    const double slice = settings.stutterPitchLock ? std::max (cycle, 0.2 * sampleRate) : cycle;
    const int sliceLength = (int) juce::jlimit (2L, (long) bufferLength - 1, std::lround (slice));

    // A drop in phase marks a cycle boundary.
    if (settings.stutterOn && settings.mode == 0 && phase < previousPhase)
    {
        ++cyclesSinceCapture;
        // With 4 repeats the counter reaches 1, 2, 3 (keep), then 4 recaptures: each slice plays
        // four cycles. A change of length or Pitch Lock recaptures early.
        const bool keep = current.active && cyclesSinceCapture < settings.stutterRepeats
                          && sliceLength == current.length && settings.stutterPitchLock == current.pitchLock;
        // Capture waits for enough recorded audio and a finished crossfade; otherwise it retries
        // only at the next wrap.
        if (! keep && captures[(size_t) recording].fill >= sliceLength && fadeProgress >= 1.0)
            captureSlice (sliceLength, r);
    }

    sliceFade.setTargetValue (settings.mode == 0 && current.active ? 1.0f : 0.0f);
    const float f = sliceFade.getNextValue();

    // Gate: open for the duty fraction with raised-cosine edges of at least
    // 1 ms, never longer than half the open part.
    const float D = juce::jlimit (0.05f, 1.0f, dutyValue);
    float g = 1.0f;
    if (D < 0.999f)
    {
        const float ph = (float) phase;
        // Edge width in phase units: 2 ms at 8 Hz gives 0.016, capped at half the open part.
        const float E = std::min (std::max (edgeValue, 1.0f) * 0.001f * r, 0.5f * D);
        // The first factor rises over the opening edge and the second falls before D; past D the
        // clamp makes g zero.
        g = raisedCosine (ph / E) * raisedCosine ((D - ph) / E);
    }

    // Tremolo: 0 at the cycle start, 1 at mid-cycle; adjacent waves morph.
    const float cosine = nimbCosTurns (phase);
    const float waves[3] = {
        0.5f - 0.5f * cosine,
        1.0f - std::abs (2.0f * (float) phase - 1.0f),
        0.5f - 0.5f * nimbTanh (3.0f * cosine) / tanhThree,
    };
    const float s = juce::jlimit (0.0f, 2.0f, waveValue);
    const int i = (int) s;
    // s = 0.5 mixes sine and triangle equally; at s = 2 the index stays at 2 with zero weight, so
    // no fourth wave is read.
    const float tremolo = waves[i] + (waves[std::min (i, 1) + 1] - waves[i]) * (s - (float) i);

    // Repeat and Gate use the gate shape, and Tremolo the wave; t blends the two across a mode
    // change.
    const float U = g * (1.0f - t) + tremolo * t;

    float xL = inL, xR = inR;
    if (current.active)
    {
        auto sliceSample = readVoice (current);
        if (fadeProgress < 1.0 && previous.active)
        {
            const auto old = readVoice (previous);
            const float c = nimbRaisedCosine (fadeProgress);
            sliceSample.left = old.left * (1.0f - c) + sliceSample.left * c;
            sliceSample.right = old.right * (1.0f - c) + sliceSample.right * c;
        }
        // f crossfades the input into the slice as Repeat starts or stops.
        xL = inL * (1.0f - f) + f * sliceSample.left;
        xR = inR * (1.0f - f) + f * sliceSample.right;
    }

    // H blends dry input and effect, so H = 0 passes the input unchanged.
    const float H = on * amount;
    float outL = inL * (1.0f - H) + H * U * xL;
    float outR = inR * (1.0f - H) + H * U * xR;

    // A host jump moves the phase at once; glide the resulting step out over 5 ms.
    if (resyncRequested && ready && H > 0.0f)
    {
        // The offset cancels the jump at this sample and then shrinks to nothing through declick.
        declickLeft = lastLeft - outL;
        declickRight = lastRight - outR;
        declick = 1.0;
    }
    outL += declickLeft * (float) declick;
    outR += declickRight * (float) declick;
    endSample (outL, outR, r);
    left = outL;
    right = outR;
}

void NimbStutter::endSample (float outL, float outR, float r) noexcept
{
    fadeProgress = std::min (fadeProgress + fadeIncrement, 1.0);
    // It falls by 1 / (0.005 * sampleRate) per sample, 1/240 at 48 kHz.
    declick = std::max (declick - 1.0 / (0.005 * sampleRate), 0.0);
    // A resync request lasts only the sample that follows begin.
    resyncRequested = false;
    ready = true;
    lastLeft = outL;
    lastRight = outR;

    previousPhase = phase;
    // The phase advances r / sampleRate turns per sample and wraps into [0, 1).
    phase = fractionalPart (phase + r / sampleRate);
}

// Jumps every smoother to its target, so no ramp runs at the start of play.
void NimbStutter::settle() noexcept { nimbSettle (onFade, depth, sliceFade, rate, duty, edge, tremoloFade, wave); }
