// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A wave file's chunks as the RIFF (or RF64) structure lays them out,
    read without JUCE's wave reader, so that a test sees what another
    program would. */
struct RiffFile
{
    struct Chunk
    {
        juce::String id;
        juce::int64 offset = 0; // of the body
        juce::int64 size = 0; // of the body (RF64's data: from ds64)
        juce::MemoryBlock body; // empty for "data"
    };

    struct CuePoint
    {
        juce::uint32 id = 0;
        juce::uint32 position = 0; // dwSampleOffset
        juce::String label; // its "labl" text in the adtl list
    };

    /** Reads every chunk. `problem` says what is wrong when the structure is
        not sound: the RIFF size against the length, a chunk running past the
        end, or bytes left over. */
    static RiffFile read (const juce::File& file);

    const Chunk* find (const char* id) const;
    std::vector<CuePoint> cuePoints() const;

    bool rf64 = false;
    juce::int64 riffSize = 0;
    std::vector<Chunk> chunks;
    juce::String problem;
};
