#include "NimbXmlReader.h"

#include <cstring>

namespace
{
/** True when "<?" appears after the document element has begun. Checked on
    the raw text, without tracking quotes: the parser's own reading of a
    damaged tag can differ from any quote tracking, and a well-formed
    document never has a bare '<' inside a value. */
bool instructionInsideElement (const juce::String& text)
{
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c == '<' && c[1] != '?' && c[1] != '!')
            return c.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
    return false;
}
} // namespace

bool NimbXmlReader::safeToParse (const juce::String& text)
{
    if (instructionInsideElement (text))
        return false;

    enum class Place { text, openingTag, closingTag, special, quoted };
    auto place = Place::text;
    juce::juce_wchar quote = 0;
    int depth = 0;

    for (auto c = text.getCharPointer(); ! c.isEmpty();)
    {
        const auto ch = c.getAndAdvance();
        switch (place)
        {
            case Place::text:
                if (ch == '<')
                {
                    const auto next = *c;
                    if (next == '/')
                        place = Place::closingTag;
                    else if (next == '!' || next == '?')
                        place = Place::special;
                    else if (++depth > maximumDepth)
                        return false;
                    else
                        place = Place::openingTag;
                }
                break;
            case Place::openingTag:
            case Place::closingTag:
                if (ch == '"' || ch == '\'')
                {
                    quote = ch;
                    place = Place::quoted;
                }
                else if (ch == '>')
                {
                    if (place == Place::closingTag)
                        --depth;
                    place = Place::text;
                }
                else if (ch == '/' && *c == '>' && place == Place::openingTag)
                {
                    --depth;
                    c.getAndAdvance();
                    place = Place::text;
                }
                break;
            case Place::quoted:
                // Our writer escapes both inside values. A raw one means the
                // parser may not be reading a value here at all (a damaged
                // tag), so this scan could not follow its nesting: refuse.
                if (ch == '<' || ch == '>')
                    return false;
                if (ch == quote)
                    place = Place::openingTag;
                break;
            case Place::special:
                if (ch == '>')
                    place = Place::text;
                break;
        }
    }
    return true;
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::parse (const juce::String& text)
{
    return safeToParse (text) ? juce::parseXML (text) : nullptr;
}

bool NimbXmlReader::utf8Text (const char* data, int sizeInBytes, juce::String& text)
{
    if (data != nullptr && sizeInBytes >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3; // a text editor's byte-order mark
        sizeInBytes -= 3;
    }
    if (data == nullptr || sizeInBytes <= 0 || ! juce::CharPointer_UTF8::isValidString (data, sizeInBytes))
        return false;
    text = juce::String::fromUTF8 (data, sizeInBytes);
    return true;
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::parseUtf8 (const char* data, int sizeInBytes)
{
    juce::String text;
    return utf8Text (data, sizeInBytes, text) ? parse (text) : nullptr;
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::parseFile (const juce::File& file, juce::int64 maximumBytes)
{
    juce::MemoryBlock bytes;
    if (file.getSize() > maximumBytes || ! file.loadFileAsData (bytes))
        return nullptr;
    return parseUtf8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::fromStateBlob (const void* data, int sizeInBytes)
{
    // The layout copyXmlToBinary writes: a magic number, the text length, the text.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;
    return parseUtf8 (static_cast<const char*> (data) + 8, std::min (sizeInBytes - 8, length));
}
