#include "state/NimbXmlReader.h"
#include <gtest/gtest.h>

TEST (NimbXmlReader, RefusesWhatWouldCrashOrHangTheParser)
{
    struct Case { const char* name; juce::String text; bool parses; };
    const Case cases[] = {
        { "declaration and comment", "<?xml version=\"1.0\"?><!-- note --><a><b x=\"1\"/>text</a>", true },
        { "32 levels", juce::String::repeatedString ("<a>", 32) + juce::String::repeatedString ("</a>", 32), true },
        { "33 levels", juce::String::repeatedString ("<a>", 33) + juce::String::repeatedString ("</a>", 33), false },
        { "deep but self-closing", "<a>" + juce::String::repeatedString ("<b/>", 5000) + "</a>", true },
        // The framework's parser never returns from these.
        { "instruction then text", "<a><?x?> y</a>", false },
        { "instruction then text, unclosed", "<a><?x?> y", false },
        { "nested instruction", "<a><b><?pi data?></b></a>", false },
        { "instruction after a damaged quote", "<a><b 0.45\"/><?x?> y", false },
        { "not xml", "just words", false },
        { "escaped brackets in a value", "<a x=\"&lt;b&gt;\">&lt;c&gt;</a>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NimbXmlReader::parse (c.text) != nullptr, c.parses) << c.name;
}

// An attribute without '=' ends the tag for the parser, which then nests what
// a scan following quotes would take for a quoted value: thousands of levels
// overflowed the parser's stack (found by the fuzzer). A raw '<' or '>' in a
// quoted value, which our writer never leaves, is refused before parsing.
TEST (NimbXmlReader, RefusesBracketsInsideQuotedValues)
{
    const auto nested = juce::String::repeatedString ("<a>", 40) + juce::String::repeatedString ("</a>", 40);
    EXPECT_FALSE (NimbXmlReader::safeToParse ("<s><p id-\"x" + nested + "\"/></s>"));
    EXPECT_FALSE (NimbXmlReader::safeToParse ("<s><p id=\"a>b\"/></s>"));
    EXPECT_TRUE (NimbXmlReader::safeToParse ("<s><p id=\"a&gt;b\"><a><a></a></a></p></s>"));
}
