#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct NimbClip;
using NimbClipPtr = std::shared_ptr<const NimbClip>;

/** Held audio: what Freeze keeps, saved with projects, presets and snapshots. */
struct NimbClip
{
    double sampleRate = 48000.0;
    int length = 0;
    std::array<std::vector<float>, 2> channels;
    /** Transient envelope, one 0..1 value per frame, or empty when not built. */
    std::vector<float> onsets;
    /** Link used only while the clip waits on the capture store's retired list. */
    NimbClip* next = nullptr;
    /** The capture store's number for a queued restore (0 for any other clip). */
    std::uint64_t request = 0;

    bool hasOnsets() const noexcept { return (int) onsets.size() >= length; }

    /** The text form kept in state, preset and snapshot XML: a little-endian
        payload, zlib-compressed, in JUCE's base-64 text. */
    juce::String encode() const;

    /** Reads the text form back; null for anything damaged or implausible.
        Whitespace anywhere (wrapped lines, indentation) is skipped, as JUCE's
        own base-64 reader does. */
    static std::shared_ptr<NimbClip> decode (const juce::String& text);

    /** Rebuilds the transient envelope from the audio, as the engine's attack
        detector would have seen it while the clip loops. */
    void buildOnsets();

    /** Texts with this many base-64 characters or more (whitespace aside)
        are refused before any decoding work. */
    static constexpr int maximumTextLength = 20000001;
};
