// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** A marker dropped during a take. */
struct TakeMarker
{
    int number = 0; // 1, 2, ... in the take; also its cue point ID in every file
    juce::int64 position = 0; // take position: samples captured when it was taken
    juce::String name;
    juce::Time time; // wall clock when it was taken
};

/** A take's markers, shared by whoever drops them and the disk thread, which
    writes each into the files that hold its position as they are closed.

    Threads: add() on the message thread, within() on the disk thread, both
    under a lock the audio thread never takes. add() reads the take's position
    under that lock: the disk thread closes a part only after the capture has
    passed its end, so a marker that falls into a part is always in the list
    before the part's file asks for its markers.
*/
class MarkerList final
{
public:
    /** The longest name kept, in characters. */
    static constexpr int maxNameLength = 80;

    MarkerList() = default;

    /** Adds a marker at `takePosition`'s value now. A name is kept on one line
        and shortened to maxNameLength; an empty one becomes "Marker <n>". */
    TakeMarker add (const juce::String& name, const std::atomic<juce::int64>& takePosition);

    /** Markers at take positions first <= p < end (p <= end with `withEnd`), in order. */
    std::vector<TakeMarker> within (juce::int64 first, juce::int64 end, bool withEnd) const;

private:
    mutable juce::CriticalSection lock;
    std::vector<TakeMarker> markers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerList)
};
