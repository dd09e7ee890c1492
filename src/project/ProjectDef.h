// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TrackDef.h"

#include <vector>

/** What is to be recorded, and its ".molvane" JSON file.

    A plain copyable value; every operation runs on whichever thread owns the copy
    (in practice the message thread).
*/
struct ProjectDef
{
    /** The frame rate of a project that names none. */
    static constexpr const char* defaultFrameRate = "25";

    /** Where the files' time reference counts from: the take's first sample,
        local midnight (so that editors line them up with time-of-day
        timecode), or the midnight of the linear timecode on an input. */
    enum class TimeReference
    {
        takeStart,
        timeOfDay,
        ltc
    };

    juce::String name { "NewProject" };
    int sampleRate = 48000; // stored and shown; the device's own rate is what records
    juce::String frameRate { defaultFrameRate }; // goes unchanged into the recording metadata
    std::vector<TrackDef> tracks;
    TimeReference timeReference = TimeReference::takeStart; // an optional member: absent means takeStart
    int ltcInput = 0; // the hardware input (from 0) that carries the timecode; written with `ltc` alone
    bool numberedFileNames = false; // each track's file name begins with its number ("_01_Kick"), so editors sort them in track order; an optional member
    juce::File file; // where it was last loaded from or saved to

    /** Defaults plus `count` tracks "Track 01".., on channels 0.., all armed. */
    static ProjectDef makeDefault (int count);

    /** Writes the project as multi-line JSON with CR LF line ends (UTF-8, no BOM).
        On success sets `file`; on failure returns false and changes nothing. */
    bool saveToFile (const juce::File& target);

    /** Reads a project. Text that is not a JSON object gives false and leaves this
        unchanged; otherwise every member is overwritten (missing and mistyped
        members take fixed fall-backs) and `file` is set. */
    bool loadFromFile (const juce::File& source);

    /** The same from the text saveToFile writes; `file` is left as it is. */
    bool loadFromJsonText (const juce::String& text);

    /** The JSON text that saveToFile writes, line ends already CR LF. */
    juce::String toJsonText() const;

    bool operator== (const ProjectDef& other) const
    {
        return name == other.name && sampleRate == other.sampleRate && frameRate == other.frameRate
               && tracks == other.tracks && timeReference == other.timeReference && ltcInput == other.ltcInput && numberedFileNames == other.numberedFileNames && file == other.file;
    }

    bool operator!= (const ProjectDef& other) const { return ! operator== (other); }
};
