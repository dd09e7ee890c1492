// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MarkerSheet.h"
#include "TakeJournal.h"

#include <vector>

/** What a take leaves besides its audio, kept as it happens: its log
    (TakeJournal, "<take>.log"), its markers sheet (MarkerSheet,
    "<take>_markers.csv"), both in every folder of the take, and its markers
    for the screen. Message thread only; the engine must outlive it.
*/
class TakeRecord final
{
    /** What a file's header and iXML take of the room readers give its chunks. */
    static constexpr juce::int64 otherChunkBytes = 4096;

public:
    explicit TakeRecord (const RecorderEngine& engine) : journal (engine) {}

    /** The take the engine has just started, in these folders, by whom. */
    void begin (const juce::String& deviceDescription, const juce::Array<juce::File>& takeFolders, const juce::String& startedBy);

    /** A marker dropped in `take`, by whom. */
    void addMarker (const TakeDescription& take, const TakeMarker& marker, const juce::String& droppedBy);

    /** A line in the log, with the time of day. */
    void note (const juce::String& text) { journal.note (text); }

    /** The log's account of what changed since the last poll. */
    void poll (bool audioMissing, int xRuns) { journal.poll (audioMissing, xRuns); }

    void stopped (const juce::String& stoppedBy) { journal.stopped (stoppedBy); }
    void written() { journal.written(); }

    /** The markers of the running or last take, in order. */
    const std::vector<TakeMarker>& getMarkers() const noexcept { return markers; }

private:
    TakeJournal journal;
    MarkerSheet markerSheet;
    std::vector<TakeMarker> markers; // a copy of the take's, for the screen

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeRecord)
};
