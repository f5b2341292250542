#include "NimbFuzzChecks.h"

// Hostile state blobs: setStateInformation must never crash, and whatever
// it accepts must leave every parameter finite and inside its range.
// The first byte chooses whether the rest is handed over raw or wrapped as
// the XML text of a state blob, so the fuzzer reaches the XML readers.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = nimbFuzzProcessor();

    if (size == 0)
        return 0;
    juce::MemoryBlock blob;
    if ((data[0] & 1) != 0)
    {
        blob.append (data + 1, size - 1);
    }
    else
    {
        // The header copyXmlToBinary writes, then the text as it is.
        const auto length = (juce::uint32) (size - 1);
        blob.append ("VC2!", 4);
        blob.append (&length, 4);
        blob.append (data + 1, size - 1);
    }
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    nimbTrapUnlessSane (processor);
    return 0;
}
