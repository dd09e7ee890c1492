// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TakeDescription.h"

#include <memory>

/** A take's markers as a plain table for post-production,
    "<take>_markers.csv" next to its files, made at the take's first marker:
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

    /** Forgets the last take's sheet. */
    void begin();

    /** Adds the marker's line, making the sheet of `take` first if needed. */
    void add (const TakeDescription& take, const TakeMarker& marker);

private:
    std::unique_ptr<juce::FileOutputStream> file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerSheet)
};
