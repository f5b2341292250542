#include "state/NimbXmlReader.h"

namespace
{
/** Counts the elements under (and with) this one; traps past the depth limit. */
int countWithin (const juce::XmlElement& element, int depth, const NimbXmlReader::Limits& limits)
{
    if (depth > limits.maximumDepth)
        __builtin_trap();
    int count = 1;
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            count += countWithin (*child, depth + 1, limits);
    return count;
}
} // namespace

// Any bytes: the reader refuses them or returns a tree within its limits,
// which JUCE's writer turns into a document the reader takes back whole.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    NimbXmlReader::Limits limits;
    limits.maximumElements = 4096;
    const auto root = NimbXmlReader::parse (data, size, limits);
    if (root == nullptr)
        return 0;
    const int elements = countWithin (*root, 1, limits);
    if (elements > limits.maximumElements)
        __builtin_trap();
    // (Not singleLine(): JUCE's writer then wraps a long attribute list after
    // text with a null line break and crashes. Our saved states hold no text
    // beside elements, and presets are written with line breaks.)
    const auto again = NimbXmlReader::parse (root->toString(), limits);
    if (again == nullptr || countWithin (*again, 1, limits) != elements)
        __builtin_trap();
    return 0;
}
