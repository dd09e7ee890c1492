// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CueChunks.h"
#include "WaveChunks.h"

namespace
{
// The "cue " and "LIST" chunks' headers, the point count and "adtl".
constexpr juce::int64 chunksOverhead = 8 + 4 + 8 + 4;
// Six 32-bit fields per cue point, the six writes make() does for each marker.
constexpr juce::int64 pointBytes = 24;

// One "labl" chunk: 8-byte header, 4-byte point ID, the UTF-8 name with its terminating zero,
// padded to even; a 4-byte name gives body 9, padded to 10, so 18 bytes.
juce::int64 labelBytes (const TakeMarker& marker)
{
    const auto body = 4 + (juce::int64) marker.name.getNumBytesAsUTF8() + 1;
    return 8 + body + (body & 1);
}
} // namespace

bool CueChunks::allFit (const std::vector<TakeMarker>& markers, juce::int64 otherBytes)
{
    auto bytes = otherBytes + chunksOverhead;

    for (const auto& marker : markers)
        bytes += pointBytes + labelBytes (marker);

    // Both reader limits must hold: at most maxPoints points, and these chunks plus otherBytes
    // within readersChunkBytes.
    return markers.size() <= (size_t) maxPoints && bytes <= readersChunkBytes;
}

juce::MemoryBlock CueChunks::make (const std::vector<TakeMarker>& markers, juce::int64 fileStart, juce::int64 roomBytes)
{
    juce::MemoryOutputStream points, labels;
    int count = 0;
    auto bytes = chunksOverhead;
    // "adtl" is the LIST type and comes before every labl.
    labels.write ("adtl", 4);

    for (const auto& marker : markers)
    {
        // Positions become sample offsets from the file's first sample; markers before the file or
        // past 32 bits are skipped and add no bytes.
        const auto offset = marker.position - fileStart;

        if (offset < 0 || offset > 0xffffffffLL)
            continue;

        bytes += pointBytes + labelBytes (marker);

        // The marker that would overflow is not written, and the loop stops there, so later
        // markers are dropped even if they would fit.
        if (count == maxPoints || bytes > roomBytes)
            break;

        ++count;
        points.writeInt (marker.number); // dwName
        points.writeInt ((int) (juce::uint32) offset); // dwPosition
        points.write ("data", 4); // fccChunk
        points.writeInt (0); // dwChunkStart
        points.writeInt (0); // dwBlockStart
        points.writeInt ((int) (juce::uint32) offset); // dwSampleOffset

        juce::MemoryOutputStream label;
        label.writeInt (marker.number);
        label.write (marker.name.toRawUTF8(), marker.name.getNumBytesAsUTF8() + 1);
        labels << WaveChunks::make ("labl", label.getMemoryBlock());
    }

    // With no marker in range, neither chunk is made.
    if (count == 0)
        return {};

    juce::MemoryOutputStream cue;
    cue.writeInt (count);
    cue << points.getMemoryBlock();

    juce::MemoryOutputStream both;
    both << WaveChunks::make ("cue ", cue.getMemoryBlock());
    both << WaveChunks::make ("LIST", labels.getMemoryBlock());
    return both.getMemoryBlock();
}
