// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** One track of a project: which input channel feeds it and whether it records.
    A plain value, copied freely between threads' owners (never shared).
*/
struct TrackDef
{
    juce::String name;
    int inputChannel = 0; // 0-based device input channel; not range-checked here
    bool armed = true;

    bool operator== (const TrackDef& other) const
    {
        return name == other.name && inputChannel == other.inputChannel && armed == other.armed;
    }

    bool operator!= (const TrackDef& other) const { return ! operator== (other); }
};
