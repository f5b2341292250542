#pragma once

#include "dsp/NimbSmoother.h"

#include <vector>

/** Filter, Echo and Auto Pan on the mixed signal. */
class NimbFinalEffects
{
public:
    struct Settings
    {
        bool filterOn = false, filterSync = false, echoOn = false, echoSync = true, panOn = false, panSync = true;
        int filterDivision = 0, echoDivision = 11, panDivision = 0;
        int filterType = 0; // 0 low-pass, 1 high-pass
        int panShape = 0;   // 0 sine, 1 triangle
        float filterCutoff = 8000.0f;
        float filterResonance = 0.7f;
        float filterDepth = 0.0f;
        float filterRate = 0.2f;
        float echoTime = 375.0f;
        float echoFeedback = 0.35f;
        float echoDamping = 4000.0f;
        float echoMix = 0.25f;
        float echoPingPong = 1.0f;
        float panRate = 0.2f;
        float panDepth = 0.7f;
    };

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings, double bpm, double ppq, bool isPlaying);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    /** stereo is false for a one-channel buffer (Auto Pan is skipped). */
    void tick (float& left, float& right, bool stereo);

    /** The filter cutoff (Hz) used on the last sample, after the LFO swing and
        the 20 Hz / 0.4 x sample-rate limits. */
    float filterFrequency() const noexcept { return lastFilterFrequency; }
    /** The LFO phases (0 to below 1). */
    double filterLfoPhase() const noexcept { return filterPhase; }
    double panLfoPhase() const noexcept { return panPhase; }
    /** Length of each echo line in samples. */
    int echoLineLength() const noexcept { return lineLength; }

private:
    /** Advances an LFO phase by one sample, taking at most one cycle per
        20 ms of its pending correction. */
    void advancePhase (double& phase, double& correction, float rateHz) const noexcept;
    /** Each effect on one sample while it is heard (`on` > 0). */
    void filter (float& L, float& R, float on, float cutoff, float q, float depth, float type) noexcept;
    void echo (float& L, float& R, float on, double delay, float feedback, float damping, float mix,
               float pingPong) noexcept;
    void pan (float& L, float& R, float depth, float shapeMix) noexcept;
    /** The echo's sample while it is off and faded out. */
    void restEcho() noexcept;
    /** Both echo lines read `delay` samples behind the write head (linear interpolation). */
    void readEcho (double delay, float& left, float& right) const noexcept;

    double sampleRate = 48000.0;
    double filterPhase = 0.0, panPhase = 0.0;
    double filterCorrection = 0.0, panCorrection = 0.0;

    int lineLength = 0;
    int writeIndex = 0;
    std::vector<float> lineLeft, lineRight;
    /** Silence written into the lines since the echo last sounded, up to
        their length (then both are all silent). */
    int silentWrites = 0;

    float s1[2] {}, s2[2] {};          // filter integrator states per channel
    float echoLeft = 0.0f, echoRight = 0.0f; // damping states (the echo signal)
    float lastFilterFrequency = 0.0f;
    bool resting = false; // this block: all three off, nothing moving (see begin)
    float tanFrequency = -1.0f, tanValue = 0.0f;        // the filter's last prewarp
    float dampingHz = -1.0f, dampingStep = 0.0f;        // the echo damping's last coefficient

    NimbSmoother filterOnFade, echoOnFade, panOnFade;
    NimbSmoother cutoff, resonance, filterDepth, filterRate;
    NimbPreciseSmoother echoDelay; // samples
    /** The delay actually read: the ramp above through a one-pole, so the
        read speed eases in and out of a time change instead of switching
        (a switched speed is a kink in the echo's waveform, heard as a tick). */
    double echoGlide = 0.0;
    double echoGlideStep = 1.0;
    /** A jump of the time (a new division, a preset) is not glided through,
        which would sweep the pitch by octaves: the old read position fades
        into the new one instead. echoJump runs 0..1 while it does. */
    double echoJumpFrom = 0.0;
    float echoJump = 1.0f, echoJumpStep = 1.0f;
    NimbSmoother echoFeedback, echoDamping, echoMix, pingPong;
    NimbSmoother panRate, panDepth, filterType, panShape;
};
