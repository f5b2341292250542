#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <memory>
#include <vector>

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

    bool hasOnsets() const noexcept { return (int) onsets.size() >= length; }
};

using NimbClipPtr = std::shared_ptr<const NimbClip>;
