#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

/** The one way Nimb reads and writes the user's files. Reading refuses what
    is not a regular file (a device never ends, a FIFO blocks) and never
    trusts the size a file claims. Writing goes through a temporary file that
    replaces the target only when every byte is known to be on disk: a full
    disk or a quota must never leave a truncated file in place of a good one. */
namespace NimbSafeFile
{
enum class ReadOutcome
{
    ok,
    notAFile,   // missing, a folder, a device, a FIFO, a socket, or unreadable
    tooLarge
};

/** Reads a regular file of at most maximumBytes into bytes, reading at most
    maximumBytes + 1 bytes whatever size the file reports. Opening never
    blocks. `bytes` is changed only on success. */
ReadOutcome read (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);

/** True for an existing regular file (links followed). */
bool isRegularFile (const juce::File& file);

/** Fills a file through the stream it is given; returns false on a failure
    of its own. It may hand the stream on (to an audio writer) but must have
    destroyed it when it returns. */
using Content = std::function<bool (std::unique_ptr<juce::OutputStream>)>;

/** Writes target through a temporary file beside it. Every write, the
    seeks, the final flush and sync must succeed and the closed temporary
    file must be exactly as long as what was written; only then does it
    replace the target in one rename. Otherwise returns false, the target is
    untouched and the temporary file is gone. */
bool write (const juce::File& target, const Content& content);

/** The same for bytes already in memory. */
bool write (const juce::File& target, const void* data, size_t size);
} // namespace NimbSafeFile
