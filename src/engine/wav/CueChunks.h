// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MarkerList.h"

#include <vector>

/** A file's markers as audio editors read them: a "cue " chunk with one point
    per marker, and a "LIST" chunk of type "adtl" with a "labl" (its name, in
    UTF-8) per point. Each point's ID is the marker's number in the take, so a
    marker has the same ID in every file.

    Readers built on libsndfile skip a cue chunk of more than maxPoints points
    whole, and every chunk once the chunks they read pass 64 KiB together
    ("header allocation denied", found with sndfile-info): a file holds the
    first markers that stay within both, and the take's log and markers sheet
    hold them all.

    A pure function, on whichever thread builds the file (the disk thread).
*/
struct CueChunks
{
    static constexpr int maxPoints = 2500;

    /** What such readers read of a file's chunks, all of them together, with
        a little to spare. */
    static constexpr juce::int64 readersChunkBytes = 65536 - 1024;

    /** Both chunks for the markers at take positions from `fileStart` on, placed
        relative to the file's first sample, as many as fit in `roomBytes`
        (and maxPoints); nothing when there are none. A marker beyond the
        32-bit sample offsets of a cue point is left out. */
    static juce::MemoryBlock make (const std::vector<TakeMarker>& markers, juce::int64 fileStart, juce::int64 roomBytes = readersChunkBytes);

    /** Whether `markers` all fit in any file whose other chunks take `otherBytes`. */
    static bool allFit (const std::vector<TakeMarker>& markers, juce::int64 otherBytes);
};
