#pragma once

#include <algorithm>

/** Lets a stage whose output is exactly its input stop working: after `hold`
    samples in a row with nothing of the stage in the output, the stage clears
    its state once and then skips its work until it is heard again, when it
    starts from that clean state. The hold keeps a brief dip to zero (an
    automation curve, a modulation swing) from clearing a tail that is about
    to be heard again. */
class NimbIdleGate
{
public:
    void prepare (double sampleRate, double holdSeconds) noexcept
    {
        hold = std::max (1, (int) (holdSeconds * sampleRate));
        run = 0;
    }
    void reset() noexcept { run = 0; }

    /** Once per sample: `unheard` is true when the stage adds nothing to this
        sample's output. Returns true when the stage skips its work for this
        sample; `clear` clears the stage's state, called once when the hold
        runs out. */
    template <typename Clear>
    bool skip (bool unheard, Clear&& clear) noexcept
    {
        if (! unheard)
        {
            run = 0;
            return false;
        }
        if (run >= hold)
            return true;
        if (++run < hold)
            return false;
        clear();
        return true;
    }

private:
    int hold = 48000, run = 0;
};
