// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TakeTextFile.h"
#include "engine/TakeDescription.h"

#include <memory>

/** A take's markers as a plain table for post-production,
    "<take>_markers.csv" next to its files (in the mirror too), made at the take's first marker:
    number, name, sample position and time from the take's start, and time of
    day. UTF-8, one line per marker, on disk as soon as it is taken.

    Message thread only.
*/
class MarkerSheet final
{
public:
    static constexpr const char* suffix = "_markers.csv";
    static constexpr const char* heading = "number,name,sample,take_time,time_of_day";

    MarkerSheet() = default;

    /** Forgets the last take's sheet; the next take's goes into these folders. */
    void begin (const juce::Array<juce::File>& takeFolders);

    /** Adds the marker's line, making the sheet of `take` first if needed. */
    void add (const TakeDescription& take, const TakeMarker& marker);

private:
    juce::Array<juce::File> folders;
    TakeTextFile file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerSheet)
};
