#include "NimbClip.h"
#include "NimbPreserve.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int versionPlain = 1;
constexpr int versionWithOnsets = 2;
constexpr double lowestRate = 8000.0, highestRate = 384000.0;
constexpr float sampleLimit = 4.001f;
constexpr int framesPerPiece = 4096;

void writeFrames (juce::MemoryOutputStream& out, const std::vector<float>& values, int length)
{
    for (int i = 0; i < length; ++i)
        out.writeFloat (i < (int) values.size() ? values[(size_t) i] : 0.0f);
}

/** Reads exactly count bytes or reports failure: a short read is damage. */
bool readExactly (juce::InputStream& in, void* destination, int count)
{
    return in.read (destination, count) == count;
}

bool readInt (juce::InputStream& in, int& value)
{
    char bytes[4];
    if (! readExactly (in, bytes, 4))
        return false;
    value = (int) juce::ByteOrder::littleEndianInt (bytes);
    return true;
}

bool readDouble (juce::InputStream& in, double& value)
{
    char bytes[8];
    if (! readExactly (in, bytes, 8))
        return false;
    const auto bits = juce::ByteOrder::littleEndianInt64 (bytes);
    std::memcpy (&value, &bits, sizeof (value));
    return true;
}

/** Appends length floats read in bounded pieces, so a hostile stream can
    only make us hold what it actually delivers. */
template <typename Accept>
bool readFrames (juce::InputStream& in, int length, std::vector<float>& target, Accept&& accept)
{
    std::array<char, framesPerPiece * 4> bytes;
    target.clear();
    for (int done = 0; done < length;)
    {
        const int frames = std::min (framesPerPiece, length - done);
        if (! readExactly (in, bytes.data(), frames * 4))
            return false;
        for (int i = 0; i < frames; ++i)
        {
            const auto bits = juce::ByteOrder::littleEndianInt (bytes.data() + 4 * i);
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            if (! std::isfinite (value) || ! accept (value))
                return false;
            target.push_back (value);
        }
        done += frames;
    }
    return true;
}

/** The whitespace JUCE's base-64 reader skips, which tools that wrap long
    lines (and indented XML) put into the text. */
bool isSkippedWhitespace (unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/** The text without its whitespace, or empty when it holds anything but the
    characters of JUCE's base-64 form (digits, letters, '.', '+'). Checked
    byte by byte: text from a damaged file may hold invalid UTF-8, and JUCE's
    character walk runs past the end of a lead byte that promises more bytes
    than follow. */
juce::String base64Characters (const juce::String& text)
{
    bool hasWhitespace = false;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        const auto letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (isSkippedWhitespace (c))
            hasWhitespace = true;
        else if (! letter && ! (c >= '0' && c <= '9') && c != '.' && c != '+')
            return {};
    }
    if (! hasWhitespace)
        return text;

    std::string kept;
    kept.reserve (text.getNumBytesAsUTF8());
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        if (! isSkippedWhitespace ((unsigned char) *p))
            kept.push_back (*p);
    return juce::String (kept);
}

/** JUCE's base-64 form starts with the byte count and a dot; a count larger
    than the text can carry would make the decoder reserve it anyway. */
bool plausibleBase64 (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 10)
        return false;
    const auto count = text.substring (0, dot);
    if (! count.containsOnly ("0123456789"))
        return false;
    const auto declared = count.getLargeIntValue();
    const auto carried = (juce::int64) (text.length() - dot - 1) * 6 / 8;
    return declared <= carried;
}
} // namespace

juce::String NimbClip::encode() const
{
    const bool withOnsets = hasOnsets();
    juce::MemoryOutputStream payload (256);
    payload.writeInt (withOnsets ? versionWithOnsets : versionPlain);
    payload.writeDouble (sampleRate);
    payload.writeInt (length);
    if (length > 0)
    {
        writeFrames (payload, channels[0], length);
        writeFrames (payload, channels[1], length);
        if (withOnsets)
            writeFrames (payload, onsets, length);
    }

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 6);
        zip.write (payload.getData(), payload.getDataSize());
        zip.flush();
    }
    return compressed.getMemoryBlock().toBase64Encoding();
}

std::shared_ptr<NimbClip> NimbClip::decode (const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;
    const auto characters = base64Characters (text);
    if (characters.isEmpty() || characters.length() >= maximumTextLength || ! plausibleBase64 (characters))
        return nullptr;

    juce::MemoryBlock compressed;
    if (! compressed.fromBase64Encoding (characters))
        return nullptr;

    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream in (source);

    int version = 0;
    if (! readInt (in, version) || (version != versionPlain && version != versionWithOnsets))
        return nullptr;

    auto clip = std::make_shared<NimbClip>();
    if (! readDouble (in, clip->sampleRate) || ! std::isfinite (clip->sampleRate)
        || clip->sampleRate < lowestRate || clip->sampleRate > highestRate)
        return nullptr;
    if (! readInt (in, clip->length) || clip->length <= 0 || clip->length > 4.0 * clip->sampleRate + 1.0)
        return nullptr;

    const auto isSample = [] (float v) { return std::abs (v) <= sampleLimit; };
    for (auto& channel : clip->channels)
        if (! readFrames (in, clip->length, channel, isSample))
            return nullptr;

    if (version == versionWithOnsets)
    {
        const auto isEnvelope = [] (float v) { return v >= 0.0f && v <= 1.0f; };
        if (! readFrames (in, clip->length, clip->onsets, isEnvelope))
            return nullptr;
    }
    else
    {
        clip->buildOnsets();
    }
    return clip;
}

void NimbClip::buildOnsets()
{
    onsets.assign ((size_t) std::max (length, 0), 0.0f);
    if (length <= 0)
        return;

    NimbPreserve detector;
    detector.prepare (sampleRate);

    const auto level = [this] (int i)
    {
        const auto at = [i] (const std::vector<float>& v) { return i < (int) v.size() ? std::abs (v[(size_t) i]) : 0.0f; };
        return std::max (at (channels[0]), at (channels[1]));
    };

    // Start the detector as if the loop had just come round from its end.
    const int warmUp = std::min (length, int (0.12 * sampleRate));
    for (int i = length - warmUp; i < length; ++i)
        detector.tick (level (i));

    for (int i = 0; i < length; ++i)
        onsets[(size_t) i] = detector.tick (level (i));
}
