// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CueChunks.h"
#include "WaveChunks.h"

juce::MemoryBlock CueChunks::make (const std::vector<TakeMarker>& markers, juce::int64 fileStart)
{
    juce::MemoryOutputStream points, labels;
    int count = 0;
    labels.write ("adtl", 4);

    for (const auto& marker : markers)
    {
        const auto offset = marker.position - fileStart;

        if (offset < 0 || offset > 0xffffffffLL)
            continue;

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
