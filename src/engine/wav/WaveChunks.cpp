// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveChunks.h"
#include "RiffChunks.h"
#include "WavFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr juce::int64 riffSizeOffset = 4;

/** Where the file's RIFF size is and what it says, or offset -1 for a file
    that is not a wave file this program closed. */
struct RiffSize
{
    juce::int64 offset = -1;
    bool rf64 = false;
};

RiffSize findRiffSize (const juce::File& file, juce::int64 length)
{
    juce::FileInputStream in (file);

    if (! in.openedOk() || (length & 1) != 0)
        return {};

    const auto head = RiffChunks::readHead (in);

    if (! head.wave)
        return {};

    if (! head.rf64)
        return head.riffSize == length - 8 ? RiffSize { riffSizeOffset, false } : RiffSize {};

    // RF64 keeps its size first in the ds64 chunk, which comes first.
    const auto ds64 = RiffChunks::chunkAt (in, RiffChunks::headSize);

    if (! ds64.has_value() || ! ds64->is ("ds64") || ! in.setPosition (ds64->body()) || in.readInt64() != length - 8)
        return {};

    return { ds64->body(), true };
}
} // namespace

juce::MemoryBlock WaveChunks::make (const char* id, const juce::MemoryBlock& body)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    out.writeInt ((int) body.getSize());
    out << body;

    if ((body.getSize() & 1) != 0)
        out.writeByte (0);

    return out.getMemoryBlock();
}

// Synced with fdatasync, which leaves out only the file's times: a closed
// file's chunks should not cost the disk a journal commit each.
bool WaveChunks::appendToClosedFile (const juce::File& file, const juce::MemoryBlock& chunks)
{
    const auto length = file.getSize();
    const auto riff = findRiffSize (file, length);
    const auto newSize = length + (juce::int64) chunks.getSize() - 8;

    if (riff.offset < 0 || chunks.isEmpty() || (! riff.rf64 && newSize > RiffChunks::largestRiffSize))
        return false;

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    // The chunks first: until the size counts them, readers stop before them.
    if (! WavFile::writeAt (fd, length, chunks.getData(), chunks.getSize()) || ::fdatasync (fd) != 0)
    {
        [[maybe_unused]] const auto cut = ::ftruncate (fd, (off_t) length);
        ::close (fd);
        return false;
    }

    const auto writeSize = [&] (auto value)
    {
        value = juce::ByteOrder::swapIfBigEndian (value);
        return WavFile::writeAt (fd, riff.offset, &value, sizeof (value));
    };

    const bool sized = (riff.rf64 ? writeSize ((juce::uint64) newSize) : writeSize ((juce::uint32) newSize)) && ::fdatasync (fd) == 0;
    return ::close (fd) == 0 && sized;
}
