/*
 * Tests NimbXmlReader::parse on raw bytes and on a juce::String. The first test marks where parse
 * refuses input: more than 32 nesting levels, more than 65536 elements counting the root, or more
 * than 256 attributes on one element. It also refuses declared or undeclared custom entities,
 * truncated or trailing content, invalid UTF-8, and empty or non-XML text. The second test checks
 * that an accepted document yields the tree juce::parseXML builds, both from UTF-8 and from UTF-16
 * with a byte-order mark.
 */
#include "state/NimbXmlReader.h"
#include <gtest/gtest.h>

#include <string>

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Builds count distinct empty attributes a0, a1, and so on, for the attribute limit cases.
std::string attributes (int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += " a" + std::to_string (i) + "=\"\"";
    return all;
}
} // namespace

TEST (NimbXmlReader, ReadsLegalDocumentsAndRefusesHostileOnes)
{
    struct Case { const char* name; std::string bytes; bool parses; };
    // The element counts include the root: one a plus 65535 b makes 65536.
    const Case cases[] = {
        { "declaration, comments, instructions", "<?xml version=\"1.0\"?><!-- c --><a><?x?> y<b x=\"1\"/></a>", true },
        { "raw '>' in an attribute", "<a x=\"1 > 0\"/>", true },
        { "many comments", "<a>" + repeated ("<!-- <b> -->", 20000) + "</a>", true },
        { "32 levels", repeated ("<a>", 32) + repeated ("</a>", 32), true },
        { "33 levels", repeated ("<a>", 33) + repeated ("</a>", 33), false },
        { "deep behind a quoted '>'", repeated ("<a x=\"/>\">", 100000) + repeated ("</a>", 100000), false },
        { "65536 elements", "<a>" + repeated ("<b/>", 65535) + "</a>", true },
        { "65537 elements", "<a>" + repeated ("<b/>", 65536) + "</a>", false },
        { "256 attributes", "<a" + attributes (256) + "/>", true },
        { "257 attributes", "<a" + attributes (257) + "/>", false },
        { "entity expansion", "<!DOCTYPE a [<!ENTITY e \"eeeeeeeeee\"><!ENTITY f \"&e;&e;&e;&e;\">]><a>&f;</a>", false },
        { "undeclared entity", "<a>&e;</a>", false },
        { "cut off", "<a><b>", false },
        { "text after the document", "<a/> junk", false },
        { "invalid UTF-8", "<a>\xe0</a>", false },
        { "not xml", "just words", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NimbXmlReader::parse (c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.name;
}

// The tree is the one JUCE's own parser builds: children in order, text
// with entities and sections resolved, white space between elements dropped.
TEST (NimbXmlReader, BuildsTheTreeJuceWould)
{
    const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<s a=\"1 &amp; &lt;2&gt;\" b='x'>\n"
                             "  <p id=\"one\"/>\n  <q>some &#x4e91; text<![CDATA[ <raw> ]]></q>\n  <p id=\"two\">"
                             "<r/>tail</p>\n</s>\n");
    const auto ours = NimbXmlReader::parse (text);
    const auto theirs = juce::parseXML (text);
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (theirs, nullptr);
    EXPECT_EQ (ours->toString(), theirs->toString()); // (adjacent text pieces may be one node or two)

    // The same document as UTF-16 with a byte-order mark, as some editors save it.
    juce::MemoryOutputStream utf16;
    // writeShort writes little-endian, so the mark and every UTF-16 unit follow in that order,
    // with the encoding declaration changed to match.
    utf16.writeShort ((short) 0xfeff);
    for (auto c = text.replace ("encoding=\"UTF-8\"", "encoding=\"UTF-16\"").toUTF16(); *c != 0; ++c)
        utf16.writeShort ((short) *c);
    const auto wide = NimbXmlReader::parse (utf16.getData(), utf16.getDataSize());
    ASSERT_NE (wide, nullptr);
    EXPECT_EQ (wide->toString(), theirs->toString());
}
