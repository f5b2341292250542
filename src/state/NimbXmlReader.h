#pragma once

#include <juce_core/juce_core.h>

/** How much of a document the reader takes before refusing it. */
struct NimbXmlLimits
{
    juce::int64 maximumBytes = 256 * 1024 * 1024;
    /** Our documents nest a handful of levels; JUCE's tree code recurses per level. */
    int maximumDepth = 32;
    int maximumElements = 65536;
    /** Per element: JUCE adds each attribute by a search of the ones before. */
    int maximumAttributes = 256;
};

/** Reads XML that comes from outside (host states, preset files, the library
    file) with libexpat, a parser made for hostile input, and builds JUCE's
    element tree from its events under limits of our own. Nothing recurses
    while reading, and documents with a document type declaration (where
    entity expansion lives) are refused: none of ours carries one. */
struct NimbXmlReader
{
    using Limits = NimbXmlLimits;

    /** The document in these bytes (UTF-8, UTF-16 with a byte-order mark, or
        an encoding its declaration names that the parser knows), or null when
        it is not well-formed or passes a limit. Text that is only white space
        is dropped, as JUCE's own parser does. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t sizeInBytes, const Limits& limits = {});

    /** The same for text already decoded (read as UTF-8 whatever it declares). */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits = {});

    /** The document in a regular file of at most limits.maximumBytes, or null. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits);

    /** The document inside a blob written by copyXmlToBinary, or null. */
    static std::unique_ptr<juce::XmlElement> fromStateBlob (const void* data, int sizeInBytes);
};
