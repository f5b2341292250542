/*
 * Keeps a rolling stereo capture with its attack envelope in three parallel rings, and plays up to
 * the grain count of fragments read back from it. capture writes one sample per call until the
 * cloud is frozen. decideFreeze or restore then pins the ring's end in frozenWriteIndex and
 * frozenCount, and publish copies that span, oldest first, to the capture store. tick counts down
 * to each spawn and sums the sounding fragments through the renderer chosen in prepare. spawn
 * places a new fragment behind "now", the live or frozen end, and in Refined placement
 * coherentPosition may shift it. prepare must run first, since it sizes the rings.
 */
#include "NimbGrainCloud.h"
#include "dsp/NimbInterpolation.h"
#include "dsp/NimbResample.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

inline bool isAudible (float level) noexcept { return level > 1.0e-5f; }
} // namespace

void NimbGrainCloud::prepare (double sampleRate)
{
    rate = sampleRate;
    renderFragments = NimbFragments::renderer (NimbSimd::chosen());
    // Four seconds plus one sample, e.g. 192001 at 48 kHz, so restore's cap of capacity - 1 still
    // holds exactly four seconds.
    capacity = int (4.0 * sampleRate) + 1;
    envelopeRing.assign ((size_t) capacity, 0.0f);
    leftRing.assign ((size_t) capacity, 0.0f);
    rightRing.assign ((size_t) capacity, 0.0f);
}

void NimbGrainCloud::reset (bool keepFrozen)
{
    const bool keep = keepFrozen && frozen;
    const int keptWrite = writeIndex, keptCaptured = captured;
    const int keptFrozenWrite = frozenWriteIndex, keptFrozenCount = frozenCount;

    if (! keep)
    {
        std::fill (envelopeRing.begin(), envelopeRing.end(), 0.0f);
        std::fill (leftRing.begin(), leftRing.end(), 0.0f);
        std::fill (rightRing.begin(), rightRing.end(), 0.0f);
    }

    fillPeak = 0.0f;
    // A run longer than any possible capture makes decideFreeze see no audio until an audible
    // level arrives.
    silentRun = capacity + 1;
    grains.fill (Grain {});
    grainTimer = writeIndex = captured = frozenWriteIndex = frozenCount = 0;
    // A fixed seed makes fragment placement after every reset repeat the same sequence.
    random.state = 1852403042u; // "nimb"
    frozen = false;

    if (keep)
    {
        writeIndex = keptWrite;
        captured = keptCaptured;
        frozenWriteIndex = keptFrozenWrite;
        frozenCount = keptFrozenCount;
        frozen = true;
    }
}

void NimbGrainCloud::capture (float left, float right, float attack, float level) noexcept
{
    if (frozen)
        return;
    // Counts consecutive samples at or below about -100 dBFS, capped so it cannot overflow.
    silentRun = isAudible (level) ? 0 : std::min (silentRun + 1, capacity + 1);
    leftRing[(size_t) writeIndex] = juce::jlimit (-sampleLimit, sampleLimit, left);
    rightRing[(size_t) writeIndex] = juce::jlimit (-sampleLimit, sampleLimit, right);
    envelopeRing[(size_t) writeIndex] = attack;
    writeIndex = writeIndex + 1 >= capacity ? 0 : writeIndex + 1;
    captured = std::min (captured + 1, capacity);
}

void NimbGrainCloud::decideFreeze (bool freezeOn)
{
    // The last audible sample must still lie inside the capture. With captured 100 and silentRun
    // 100, nothing is held; 33 matches spawn's minimum.
    const bool hasAudio = captured >= 33 && silentRun < captured;
    if (! freezeOn)
        frozen = false;
    else if (! frozen && hasAudio)
    {
        // Freeze turning on while already frozen changes nothing. Turning it off keeps the rings,
        // and capture resumes at writeIndex.
        frozenWriteIndex = writeIndex;
        frozenCount = captured;
        publish();
        frozen = true;
    }
}

void NimbGrainCloud::publish()
{
    if (captureStore == nullptr)
        return;

    captureStore->publish (rate, frozenCount, [this] (NimbClip& clip)
    {
        // The oldest held sample. With capacity 10, frozenWriteIndex 3 and frozenCount 8, start is
        // 5, so the copy takes 5..9 and then 0..2.
        const int start = (frozenWriteIndex - frozenCount + capacity) % capacity;
        const std::vector<float>* sources[] = { &leftRing, &rightRing, &envelopeRing };
        std::vector<float>* targets[] = { &clip.channels[0], &clip.channels[1], &clip.onsets };
        for (int k = 0; k < 3; ++k)
        {
            const int firstRun = std::min (frozenCount, capacity - start);
            std::copy_n (sources[k]->data() + start, firstRun, targets[k]->data());
            std::copy_n (sources[k]->data(), frozenCount - firstRun, targets[k]->data() + firstRun);
        }
    });
}

void NimbGrainCloud::restore (const NimbClip& clip)
{
    grains.fill (Grain {});
    // An empty clip returns here, leaving the cloud unfrozen with nothing captured.
    writeIndex = captured = grainTimer = frozenWriteIndex = 0;
    frozen = false;
    if (clip.length < 1 || capacity < 2)
        return;

    const double clipRate = clip.sampleRate;
    // The clip's length at this rate, e.g. 96000 samples at 96 kHz become 48000 at 48 kHz, kept
    // below capacity.
    const int count = std::min (capacity - 1, (int) std::lround (rate * clip.length / clipRate));
    captured = count;

    auto resampleInto = [&] (const std::vector<float>& source, std::vector<float>& ring)
    {
        if (clipRate == rate)
            std::copy_n (source.data(), count, ring.data());
        else
            nimbResampleLinear (source.data(), clip.length, clipRate, rate, ring.data(), count);
    };

    resampleInto (clip.channels[0], leftRing);
    resampleInto (clip.channels[1], rightRing);
    if (clip.hasOnsets())
        resampleInto (clip.onsets, envelopeRing);
    else
        std::fill_n (envelopeRing.begin(), count, 0.0f);
    // A fragment longer than a short clip reads on past its end: there it
    // must find silence, not whatever the ring held before.
    for (auto* ring : { &leftRing, &rightRing, &envelopeRing })
        std::fill (ring->begin() + count, ring->end(), 0.0f);

    fillPeak = 0.0f;
    // With now at count, lookBack count reaches index 0, the clip's first sample.
    writeIndex = frozenWriteIndex = frozenCount = count;
    // The restored clip counts as audio, so a later Freeze can hold the live capture again.
    silentRun = 0;
    frozen = true;
    publish();
}

void NimbGrainCloud::tick (const Controls& c, NimbFragments::Sums& sums)
{
    // The post-decrement fires on the first tick after reset (timer 0) and afterwards once the
    // countdown set by spawn runs out.
    if (grainTimer-- <= 1)
        spawn (c);

    NimbFragments::Source source;
    source.left = leftRing.data();
    source.right = rightRing.data();
    source.envelope = envelopeRing.data();
    source.capacity = capacity;
    source.now = frozen ? frozenWriteIndex : writeIndex;
    source.probeLimit = (int) (0.008 * rate);
    source.edgeSamples = 0.004 * rate;
    source.refinedFade = c.refined;
    renderFragments (grains, source, sums);

    // Only rises: fillLevel reports the highest mean weight so far, clipped to 1.
    fillPeak = std::max (fillPeak, std::min (0.5f * (sums.weightLeft + sums.weightRight), 1.0f));
}

void NimbGrainCloud::spawn (const Controls& c)
{
    const auto sr = rate;
    // The gap follows density, but never drops below a thirtieth of a fragment's length. At
    // transform 0 and density 1 the gap is 0.044 s, about 2112 samples at 48 kHz.
    const double interval = std::max ((0.026 + 0.018 * (1.0 - c.transform)) / c.grainDensity, (0.16 + 0.32 * c.transform) * c.grainLength / 30.0);
    grainTimer = std::max (1, (int) (interval * sr));

    const int available = frozen ? frozenCount : captured;
    const int now = frozen ? frozenWriteIndex : writeIndex;
    // The timer is already rearmed, so a short capture skips this spawn instead of retrying every
    // sample.
    if (available < 33)
        return;

    auto idle = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return g.age >= g.length; });
    // When every fragment is sounding, this spawn is dropped.
    if (idle == grains.end())
        return;

    Grain& grain = *idle;
    const bool refinedPlacement = c.refined > 0.5f;
    grain.age = 0;
    grain.length = (int) ((0.16 + 0.32 * c.transform) * sr * c.grainLength);
    // On a live capture a Refined fragment that does not fit leaves its slot idle (length 0).
    if (refinedPlacement && ! frozen && grain.length + 2 >= available)
    {
        grain.length = 0;
        return;
    }

    const int spread = (int) ((0.05 + 0.7 * c.transform) * sr * c.grainSpread);
    const int lim = std::min (available, spread);
    const float u1 = random.next();
    // The read head advances one sample per sample, as writeIndex does, so the fragment ends at
    // least one sample before now.
    int lookBack = std::min (grain.length + (int) (u1 * (float) lim) + 1, available);
    float shape = 0.5f;

    if (refinedPlacement)
    {
        grain.length = std::min (available - 2, grain.length);
        // Room is how much further back the fragment can start: available 1000 and length 400 give
        // room 598. At p 0.5 with no jitter, offset is 299 and lookBack 700.
        const int room = std::max (available - grain.length, 2) - 2;
        const float p = juce::jlimit (0.0f, 1.0f, c.grainPosition + c.positionModulation);
        const float u2 = random.next();
        const int offset = juce::jlimit (0, room, (int) (p * (float) room + u2 * (float) std::min (lim, room)));
        lookBack = grain.length + offset + 1;
        shape = juce::jlimit (0.0f, 1.0f, c.grainShape + c.shapeModulation);
    }

    grain.shape = shape;
    // Adding capacity keeps the modulo non-negative, because lookBack never exceeds available,
    // which never exceeds capacity.
    grain.position = (double) ((now - lookBack + capacity) % capacity);
    if (refinedPlacement && c.grainSpread > 0.0001f && grain.length > (int) (0.03 * sr))
        grain.position = coherentPosition (grain, lookBack, now, available);

    grain.gain = 0.7f + 0.3f * random.next();
    grain.gainOnLeft = random.next() > 0.5f;
}

double NimbGrainCloud::coherentPosition (const Grain& grain, int lookBack, int now, int available) const
{
    // About 10 ms sampled some 6000 times per second: at 48 kHz, win 480, step 8, n 60.
    const int win = std::max ((int) (0.01 * rate), 32);
    const int step = std::max ((int) (rate / 6000.0), 1);
    const int n = std::min (win / step, 128);

    // Reference: what the sounding fragments will play over the next window.
    float refL[128] {}, refR[128] {};
    float total = 0.0f;
    for (const auto& other : grains)
    {
        // Only fragments already under way and with a full window left to play count in the
        // reference.
        if (&other == &grain || ! (other.age > 0 && other.age + win < other.length))
            continue;
        const double hann = std::max (0.5 - 0.5 * std::cos (twoPi * other.age / other.length), 0.0);
        // Each fragment is weighted by its Hann window at its current age, raised to 2^(4(shape -
        // 0.5)): exponent 1 at shape 0.5, 4 at shape 1.
        const auto w = (float) std::pow (hann, std::exp2 (4.0 * (other.shape - 0.5)));
        if (w < 0.01f)
            continue;
        total += w;
        for (int k = 0; k < n; ++k)
        {
            double p = other.position + (double) k * step;
            while (p >= capacity)
                p -= capacity;
            const int idx = (int) p;
            const auto frac = (float) (p - idx);
            refL[k] += w * NimbInterpolation::linear (leftRing.data(), capacity, idx, frac);
            refR[k] += w * NimbInterpolation::linear (rightRing.data(), capacity, idx, frac);
        }
    }
    if (total < 0.05f)
        return grain.position;

    float energyL = 0.0f, energyR = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        energyL += refL[k] * refL[k];
        energyR += refR[k] * refR[k];
    }
    // The louder channel is the one that gets matched.
    const bool useRight = energyL < energyR;
    const float* ref = useRight ? refR : refL;
    const std::vector<float>& ring = useRight ? rightRing : leftRing;
    const float energy = useRight ? energyR : energyL;
    if (energy < 1.0e-10f)
        return grain.position;

    const int r = (int) (0.012 * rate);
    // Shifting lengthens the look-back to lookBack + shift. lo keeps the fragment ending before
    // now, hi keeps its start inside the capture, and both stay within 12 ms.
    const int lo = std::max (grain.length - lookBack + 1, -r);
    const int hi = std::min (available - lookBack, r);
    if (lo >= hi)
        return grain.position;

    auto score = [&] (int shift)
    {
        const int start = (((now - lookBack - shift) % capacity) + capacity) % capacity;
        float dot = 0.0f, power = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float x = ring[(size_t) ((start + k * step) % capacity)];
            dot += x * ref[k];
            power += x * x;
        }
        // This is a normalised correlation in -1..1. A silent candidate scores -2 so that it never
        // wins.
        return power < 1.0e-10f ? -2.0f : dot / std::sqrt (energy * power);
    };

    int best = 0;
    // Shift 0 is the baseline. A coarse pass tests every step, then a fine pass tests single
    // samples within a step of the best.
    float bestScore = score (0);
    for (int shift = lo; shift <= hi; shift += step)
        if (const float sc = score (shift); sc > bestScore)
        {
            best = shift;
            bestScore = sc;
        }
    const int fineFrom = std::max (best - step + 1, lo), fineTo = std::min (best + step - 1, hi);
    for (int shift = fineFrom; shift <= fineTo; ++shift)
        if (const float sc = score (shift); sc > bestScore)
        {
            best = shift;
            bestScore = sc;
        }

    return (double) ((((now - lookBack - best) % capacity) + capacity) % capacity);
}
