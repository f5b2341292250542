#include "NimbXmlReader.h"

bool NimbXmlReader::shallowEnough (const juce::String& text)
{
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
    return shallowEnough (text) ? juce::parseXML (text) : nullptr;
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
    return parse (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, std::min (sizeInBytes - 8, length)));
}
