#include "NimbSafeFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NimbSafeFile
{
namespace
{
/** Closes a descriptor on every path out. */
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    const int fd;
    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

/** What a CheckedStream saw, kept by the caller because the stream itself
    may be owned and destroyed by someone else (an audio format writer). */
struct Record
{
    juce::int64 end = 0;
    bool ok = true;
    bool closed = false;
};

/** JUCE's file stream reports a write that fails outright but not a short
    one, and its flush reports nothing: this one remembers any failure and
    how long the file must be, and flushes (with fsync) before closing. */
class CheckedStream : public juce::OutputStream
{
public:
    CheckedStream (const juce::File& file, Record& recordToFill) : stream (file, 65536), record (recordToFill)
    {
        record.ok = stream.openedOk();
    }

    ~CheckedStream() override
    {
        flush();
        record.closed = true; // the file stream closes right after this body
    }

    void flush() override
    {
        stream.flush();
        record.ok = record.ok && stream.getStatus().wasOk();
    }

    bool setPosition (juce::int64 newPosition) override
    {
        record.ok = record.ok && stream.setPosition (newPosition);
        position = newPosition;
        return record.ok;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        record.ok = record.ok && stream.write (data, numBytes);
        position += (juce::int64) numBytes;
        record.end = std::max (record.end, position);
        return record.ok;
    }

private:
    juce::FileOutputStream stream;
    Record& record;
    juce::int64 position = 0;
};
} // namespace

ReadOutcome read (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    // Non-blocking, so a FIFO without a writer opens at once and is refused below.
    const Descriptor d (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (d.fd < 0 || ::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return ReadOutcome::notAFile;
    if (info.st_size > maximumBytes)
        return ReadOutcome::tooLarge;

    // The file may grow while it is read: stop one byte past the limit.
    juce::MemoryBlock data ((size_t) info.st_size + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == data.getSize())
            data.setSize (std::min ((size_t) maximumBytes + 1, filled * 2 + 4096));
        const auto got = ::read (d.fd, static_cast<char*> (data.getData()) + filled, data.getSize() - filled);
        if (got < 0)
            return ReadOutcome::notAFile;
        if (got == 0)
            break;
        filled += (size_t) got;
        if ((juce::int64) filled > maximumBytes)
            return ReadOutcome::tooLarge;
    }
    data.setSize (filled);
    bytes = std::move (data);
    return ReadOutcome::ok;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool write (const juce::File& target, const Content& content)
{
    const juce::TemporaryFile temporary (target); // beside the target; deleted unless it replaced it
    Record record;
    const bool filled = content (std::make_unique<CheckedStream> (temporary.getFile(), record));
    if (! filled || ! record.ok || ! record.closed || temporary.getFile().getSize() != record.end)
        return false;
    // One rename replaces the target atomically; JUCE's own replacement
    // deletes the target first and may fall back to copying.
    return std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool write (const juce::File& target, const void* data, size_t size)
{
    return write (target, [data, size] (std::unique_ptr<juce::OutputStream> stream)
                  { return stream->write (data, size); });
}
} // namespace NimbSafeFile
