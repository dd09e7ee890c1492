// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveChunks.h"
#include "WavFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr juce::int64 riffSizeOffset = 4;
constexpr juce::int64 ds64RiffSizeOffset = 20; // after "RF64", size, "WAVE", "ds64", its size
constexpr juce::int64 largestRiffSize = 0xffffffffLL;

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
    char head[28] = {};

    if (! in.openedOk() || (length & 1) != 0 || in.read (head, sizeof (head)) != (int) sizeof (head) || memcmp (head + 8, "WAVE", 4) != 0)
        return {};

    if (memcmp (head, "RIFF", 4) == 0 && (juce::int64) juce::ByteOrder::littleEndianInt (head + 4) == length - 8)
        return { riffSizeOffset, false };

    if (memcmp (head, "RF64", 4) == 0 && memcmp (head + 12, "ds64", 4) == 0
        && (juce::int64) juce::ByteOrder::littleEndianInt64 (head + ds64RiffSizeOffset) == length - 8)
        return { ds64RiffSizeOffset, true };

    return {};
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

    if (riff.offset < 0 || chunks.isEmpty() || (! riff.rf64 && newSize > largestRiffSize))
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
