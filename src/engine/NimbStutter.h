#pragma once

#include "dsp/NimbSmoother.h"

#include <array>
#include <vector>

/** The rhythm stage: Tremolo, Repeat or Gate on the output. */
class NimbStutter
{
public:
    struct Settings
    {
        bool stutterOn = false;
        bool stutterSync = true;
        bool stutterPitchLock = false;
        int mode = 0; // 0 Repeat, 1 Gate, 2 Tremolo
        int stutterDivision = 4;
        int stutterRepeats = 4;
        int tremoloWave = 0;
        float stutterRate = 8.0f;
        float stutterDepth = 1.0f;
        float stutterDuty = 0.8f;
        float stutterEdge = 2.0f;
    };

    /** One repeated slice of a capture buffer. */
    struct Voice
    {
        int source = 0;         // capture buffer index
        int start = 0;          // first sample in that buffer
        int length = 1;         // samples
        double position = 0.0;  // playback position, used with Pitch Lock
        bool active = false;
        bool pitchLock = false;
    };

    struct StereoSample
    {
        float left = 0.0f, right = 0.0f;
    };

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings, double bpm, double ppq, bool isPlaying);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    void tick (float& left, float& right);

    /** One stereo sample of a slice at the current cycle phase (or at its own
        position with Pitch Lock, which this advances). The slice loops over
        its body while its last few milliseconds fade into its start. */
    StereoSample readVoice (Voice& voice) const noexcept;

    const Voice& currentVoice() const noexcept { return current; }
    const Voice& previousVoice() const noexcept { return previous; }
    double cyclePhase() const noexcept { return phase; }
    /** Length of each capture buffer in samples. */
    int captureLength() const noexcept { return bufferLength; }

private:
    struct Capture
    {
        std::vector<float> left, right;
        int writeIndex = 0;
        int fill = 0;
    };

    void captureSlice (int length, float rateHz) noexcept;
    /** The per-sample bookkeeping after the output is known: fades, the
        declick, the last output and the cycle phase at r Hz. */
    void endSample (float outL, float outR, float r) noexcept;

    std::array<Capture, 3> captures;
    int bufferLength = 0;
    int recording = 0;
    Voice current, previous;
    Settings settings;
    double sampleRate = 48000.0;

    double phase = 0.0, previousPhase = 1.0;
    int cyclesSinceCapture = 0;
    double fadeProgress = 1.0, fadeIncrement = 0.0;

    double declick = 0.0;
    float declickLeft = 0.0f, declickRight = 0.0f;
    float lastLeft = 0.0f, lastRight = 0.0f;
    bool resyncRequested = false, ready = false;

    NimbSmoother onFade, depth, sliceFade, rate, duty, edge, tremoloFade, wave;
};
