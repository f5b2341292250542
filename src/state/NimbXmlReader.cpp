/*
 * Parses XML with expat into a JUCE element tree. A TreeBuilder is driven from the parser's
 * callbacks and stops the parse once a depth, element-count or attribute limit is passed, or a
 * document type declaration appears. parseWith checks the size before any parser exists and
 * returns the root only when the whole parse succeeds. The byte and string parse overloads, the
 * file reader and the state-blob reader all end in it. Character data is buffered and flushed as a
 * text child whenever an element opens or closes.
 */
#include "NimbXmlReader.h"
#include "NimbSafeFile.h"

#include <climits>
#include <expat.h>
#include <string>
#include <vector>

namespace
{
/** Turns the parser's events into an element tree. Each open element keeps
    its children in a vector until it closes, then takes them in one pass:
    appending to JUCE's child list walks it, which would make a long list
    quadratic. */
class TreeBuilder
{
public:
    // Registers the callbacks with this object as user data, so the builder must outlive the
    // XML_Parse call.
    TreeBuilder (XML_Parser p, const NimbXmlReader::Limits& l) : parser (p), limits (l)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, start, end);
        XML_SetCharacterDataHandler (parser, characters);
        XML_SetStartDoctypeDeclHandler (parser, doctype);
    }

    std::unique_ptr<juce::XmlElement> root;

private:
    struct Open
    {
        juce::XmlElement* element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* user) { return *static_cast<TreeBuilder*> (user); }

    static void XMLCALL start (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto& b = of (user);
        if (b.stopped)
            return;
        // Depth counts the elements already open, so with maximumDepth 32 the 33rd nested element
        // is refused. The elements counter counts every start tag in the document.
        if ((int) b.open.size() >= b.limits.maximumDepth || ++b.elements > b.limits.maximumElements)
            return b.refuse();
        // Text seen before this start tag belongs to the parent, so it is flushed before the new
        // child is queued.
        b.addPendingText();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        int count = 0;
        // expat passes attributes as a null-terminated array of alternating names and values.
        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            if (++count > b.limits.maximumAttributes)
                return b.refuse();
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
        }

        // The raw pointer stays valid after the move, because only ownership of the heap object
        // moves, to root or to the parent's vector.
        auto* raw = element.get();
        if (b.open.empty())
            b.root = std::move (element);
        else
            b.open.back().children.push_back (std::move (element));
        b.open.push_back ({ raw, {} });
    }

    static void XMLCALL end (void* user, const XML_Char*)
    {
        auto& b = of (user);
        if (b.stopped)
            return;
        b.addPendingText();
        auto& closing = b.open.back();
        // Prepending in reverse order leaves the children in document order, and each insert goes
        // at the head of JUCE's list, so no walk is needed.
        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());
        b.open.pop_back();
    }

    static void XMLCALL characters (void* user, const XML_Char* text, int length)
    {
        of (user).text.append (text, (size_t) length);
    }

    // Any document type declaration stops the parse, whether or not it defines entities.
    static void XMLCALL doctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (user).refuse();
    }

    // The parser may still deliver an event or two after being stopped.
    void refuse()
    {
        // Setting stopped makes every later start or end handler return at once.
        stopped = true;
        XML_StopParser (parser, XML_FALSE);
    }

    void addPendingText()
    {
        // Text that is only white space is dropped. Text with no open element to hold it is
        // dropped too.
        const bool onlySpace = text.find_first_not_of (" \t\r\n") == std::string::npos;
        if (! onlySpace && ! open.empty())
            open.back().children.emplace_back (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size())));
        text.clear();
    }

    XML_Parser parser;
    const NimbXmlReader::Limits& limits;
    std::vector<Open> open;
    std::string text;
    int elements = 0;
    bool stopped = false;
};

std::unique_ptr<juce::XmlElement> parseWith (const XML_Char* encoding, const void* data, size_t size,
                                             const NimbXmlReader::Limits& limits)
{
    // Empty input, input above maximumBytes, or input over INT_MAX bytes gives null before a
    // parser is created. The INT_MAX limit exists because XML_Parse takes an int length.
    if (data == nullptr || size == 0 || (juce::int64) size > limits.maximumBytes || size > (size_t) INT_MAX)
        return nullptr;
    const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate (encoding),
                                                                                 &XML_ParserFree);
    if (parser == nullptr)
        return nullptr;
    TreeBuilder builder (parser.get(), limits);
    // A stopped parse does not return XML_STATUS_OK, so any refusal yields null even when part of
    // a root was built.
    if (XML_Parse (parser.get(), static_cast<const char*> (data), (int) size, XML_TRUE) != XML_STATUS_OK)
        return nullptr;
    return std::move (builder.root);
}
} // namespace

std::unique_ptr<juce::XmlElement> NimbXmlReader::parse (const void* data, size_t sizeInBytes, const Limits& limits)
{
    // With a null encoding, expat takes the encoding from a byte-order mark or the declaration.
    return parseWith (nullptr, data, sizeInBytes, limits);
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::parse (const juce::String& text, const Limits& limits)
{
    const auto utf8 = text.toUTF8();
    // The size leaves out the terminating zero that sizeInBytes counts.
    return parseWith ("UTF-8", utf8.getAddress(), utf8.sizeInBytes() - 1, limits);
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::parseFile (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock bytes;
    if (NimbSafeFile::read (file, limits.maximumBytes, bytes) != NimbSafeFile::ReadOutcome::ok)
        return nullptr;
    return parse (bytes.getData(), bytes.getSize(), limits);
}

std::unique_ptr<juce::XmlElement> NimbXmlReader::fromStateBlob (const void* data, int sizeInBytes)
{
    // The layout copyXmlToBinary writes: a magic number, the text length, the text.
    constexpr juce::uint32 magic = 0x21324356;
    // At least nine bytes are required: four of magic, four of length, then some text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;
    const auto* text = static_cast<const char*> (data) + 8;
    // The text is cut to the shorter of the stated length and the bytes present. A 100-byte blob
    // claiming 500 gives 92 bytes.
    auto size = (size_t) std::min (sizeInBytes - 8, length);
    while (size > 0 && text[size - 1] == 0) // a writer that counted the terminator
        --size;
    // Goes through the byte overload with the default limits.
    return parse (text, size);
}
