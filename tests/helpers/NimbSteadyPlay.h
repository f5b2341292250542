#pragma once

#include "NimbTestSignals.h"
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

/** Level difference in dB (NaN when either level is not a positive number). */
inline double nimbDecibelsBetween (double level, double reference)
{
    return level > 0.0 && reference > 0.0 ? 20.0 * std::log10 (level / reference) : std::numeric_limits<double>::quiet_NaN();
}

/** Plays steady noise through a processing function, block after block, as
    a host would while audio plays, and measures what comes out: the harness
    of the tests that break something mid-run and expect the sound back.
    Noise, because fragments of a pure tone cancel and reinforce each other
    and make short level readings swing. */
class NimbSteadyPlay
{
public:
    using Process = std::function<void (juce::AudioBuffer<float>&)>;

    NimbSteadyPlay (double sampleRate, int blockSize, Process processBlock)
        : rate (sampleRate), buffer (2, blockSize), process (std::move (processBlock))
    {
    }

    /** Runs `blocks` blocks and returns the RMS of the output over all of
        them, or NaN when any output sample was not finite. */
    double rms (int blocks)
    {
        double sum = 0.0;
        bool finite = true;
        for (int n = 0; n < blocks; ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.6f * noise.nextFloat() - 0.3f);
            for (int i = 0; i < 2; ++i)
                if (pendingSpike[i] != 0.0f)
                    buffer.setSample (0, i, std::exchange (pendingSpike[i], 0.0f));
            process (buffer);
            finite = finite && NimbTestSignals::allFinite (buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
        }
        return finite ? std::sqrt (sum / (2.0 * blocks * buffer.getNumSamples())) : std::numeric_limits<double>::quiet_NaN();
    }

    /** Blocks lasting about `seconds`. */
    int blocksFor (double seconds) const { return std::max (1, (int) (seconds * rate / buffer.getNumSamples())); }

    /** The next block's first left sample becomes `first` (and the second
        one `second`, unless 0). */
    void spikeNextBlock (float first, float second = 0.0f) { pendingSpike = { first, second }; }

    /** Plays a moment, breaks something with each action in turn (a few
        blocks each), repairs it and lets it settle: the level afterwards in
        dB relative to the level just before, or NaN when any output sample
        was not finite (or the sound is gone). */
    double recoveryAfter (const std::vector<std::function<void()>>& breaks, const std::function<void()>& repair)
    {
        constexpr double window = 0.07, settling = 0.15;
        const double before = rms (blocksFor (window));
        bool finite = ! std::isnan (before);
        for (const auto& action : breaks)
        {
            action();
            finite = ! std::isnan (rms (2)) && finite;
        }
        repair();
        finite = ! std::isnan (rms (blocksFor (settling))) && finite;
        const double after = rms (blocksFor (window));
        return finite ? nimbDecibelsBetween (after, before) : std::numeric_limits<double>::quiet_NaN();
    }

private:
    double rate;
    juce::AudioBuffer<float> buffer;
    Process process;
    juce::Random noise { 17 };
    std::array<float, 2> pendingSpike {};
};
