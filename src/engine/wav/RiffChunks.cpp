// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RiffChunks.h"

#include <algorithm>

bool RiffChunks::Chunk::hasPlausibleId() const noexcept
{
    // A byte of 0x80 or more fails either test, whether char is signed (below 0x20) or unsigned
    // (above 0x7e).
    for (const char c : id)
        if (c < 0x20 || c > 0x7e)
            return false;

    return true;
}

bool RiffChunks::Chunk::hasKnownId() const noexcept
{
    // Compared four bytes each and case-sensitively, so upper- and lower-case forms are listed
    // apart.
    static constexpr const char* known[] = { "iXML", "cue ", "LIST", "JUNK", "junk", "PAD ", "pad ", "id3 ", "ID3 ", "bext", "fact", "smpl", "inst", "axml", "_PMX", "acid", "labl", "note", "ltxt", "plst", "cart", "chna", "levl", "data", "fmt ", "ds64", "umid", "mext", "DISP", "regn", "minf", "elm1", "FLLR" };

    return std::any_of (std::begin (known), std::end (known), [this] (const char* k)
                        { return is (k); });
}

RiffChunks::Head RiffChunks::readHead (juce::InputStream& in)
{
    char head[headSize] = {};
    Head result;

    // On a failed seek, a short read or no "WAVE" at byte 8, wave stays false and riffSize 0.
    if (! in.setPosition (0) || in.read (head, (int) headSize) != (int) headSize || std::memcmp (head + 8, "WAVE", 4) != 0)
        return result;

    result.rf64 = std::memcmp (head, "RF64", 4) == 0;
    result.wave = result.rf64 || std::memcmp (head, "RIFF", 4) == 0;
    // Read unsigned, so the size is never negative; a "WAVE" form under some other ID still gets
    // its size, but wave false.
    result.riffSize = (juce::int64) juce::ByteOrder::littleEndianInt (head + 4);
    return result;
}

std::optional<RiffChunks::Chunk> RiffChunks::chunkAt (juce::InputStream& in, juce::int64 position)
{
    Chunk chunk;
    chunk.header = position;

    // Only the 8-byte header must fit; the body may run past the stream's end.
    if (position + 8 > in.getTotalLength() || ! in.setPosition (position) || in.read (chunk.id, 4) != 4)
        return std::nullopt;

    // Through uint32, a size of 2^31 or more stays positive.
    chunk.size = (juce::int64) (juce::uint32) in.readInt();
    return chunk;
}
