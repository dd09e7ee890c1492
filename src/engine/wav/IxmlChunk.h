// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/TakeDescription.h"

/** The body of a file's "iXML" chunk: the production metadata that location
    recorders write and editors read, for one mono file of a take (project,
    take, note, a unique ID, speed and time stamp, its track in TRACK_LIST and
    the track's input under USER).

    A pure function, on whichever thread builds the file (the disk thread).
*/
struct IxmlChunk
{
    static constexpr const char* version = "1.61";

    /** `timeReference` is the file's first sample as its bext time reference counts it. */
    static juce::MemoryBlock make (const TakeDescription& take, const TakeDescription::Track& track, const juce::String& fileName, juce::int64 timeReference);

    /** A frame rate as the project names it ("29.97") as iXML writes it ("30000/1001"). */
    static juce::String timecodeRate (const juce::String& frameRate);
};
