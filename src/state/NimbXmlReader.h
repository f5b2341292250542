#pragma once

#include <juce_core/juce_core.h>

/** Reads saved documents that may be hostile. JUCE's parser recurses once per
    element level, so a document nested thousands deep could exhaust the stack
    of the (possibly small) host thread that hands it over; none of our
    documents is deeper than a handful of levels, so deeper ones are refused
    before parsing. */
struct NimbXmlReader
{
    static constexpr int maximumDepth = 32;

    /** The parsed document, or null when it is not XML or nested too deeply. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The document inside a blob written by copyXmlToBinary, or null. */
    static std::unique_ptr<juce::XmlElement> fromStateBlob (const void* data, int sizeInBytes);

    /** True when no element lies deeper than maximumDepth (a quick scan that
        may overestimate inside comments, never underestimate). */
    static bool shallowEnough (const juce::String& text);
};
