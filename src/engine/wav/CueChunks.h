// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MarkerList.h"

#include <vector>

/** A file's markers as audio editors read them: a "cue " chunk with one point
    per marker, and a "LIST" chunk of type "adtl" with a "labl" (its name, in
    UTF-8) per point. Each point's ID is the marker's number in the take, so a
    marker has the same ID in every file.

    A pure function, on whichever thread builds the file (the disk thread).
*/
struct CueChunks
{
    /** Both chunks for the markers at take positions from `fileStart` on, placed
        relative to the file's first sample; nothing when there are none. A
        marker beyond the 32-bit sample offsets of a cue point is left out. */
    static juce::MemoryBlock make (const std::vector<TakeMarker>& markers, juce::int64 fileStart);
};
