#pragma once

#include <juce_core/juce_core.h>

/** Reads saved documents that may be hostile. JUCE's parser recurses once per
    element level, so a document nested thousands deep could exhaust the stack
    of the (possibly small) host thread that hands it over; none of our
    documents is deeper than a handful of levels, so deeper ones are refused
    before parsing. The parser also loops forever on a processing instruction
    followed by text inside an element (`<a><?x?> y`); our documents carry
    none after their declaration, so such documents are refused too. */
struct NimbXmlReader
{
    static constexpr int maximumDepth = 32;

    /** The parsed document, or null when it is not XML or nested too deeply. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The text of UTF-8 bytes (a leading byte-order mark skipped), or false
        when they are empty or not valid UTF-8: JUCE's string walks past the
        end of a buffer whose last lead byte promises more bytes. */
    static bool utf8Text (const char* data, int sizeInBytes, juce::String& text);

    /** Parses UTF-8 bytes; invalid UTF-8 is refused (see utf8Text). */
    static std::unique_ptr<juce::XmlElement> parseUtf8 (const char* data, int sizeInBytes);

    /** The document in a file of at most maximumBytes, or null. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maximumBytes);

    /** The document inside a blob written by copyXmlToBinary, or null. */
    static std::unique_ptr<juce::XmlElement> fromStateBlob (const void* data, int sizeInBytes);

    /** True when no element lies deeper than maximumDepth (a quick scan that
        may overestimate inside comments, never underestimate), no processing
        instruction appears inside an element and no quoted value holds a raw
        '<' or '>' (which our writer always escapes). */
    static bool safeToParse (const juce::String& text);
};
