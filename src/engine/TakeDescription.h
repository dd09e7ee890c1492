// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DropGapQueue.h"
#include "FileNames.h"
#include "MarkerList.h"
#include "PreRecordHistory.h"
#include "TimecodeRate.h"
#include "TrackRingBuffer.h"

#include <memory>
#include <vector>

/** Everything the disk thread needs to write one take, fixed when the take starts.

    Built on the message thread by the engine, then moved into the take's
    DiskWriter before its thread starts (the thread start orders every write
    before the thread's reads) and never changed again: the disk thread reads its
    strings and numbers without further synchronisation. The rings and gap
    queues it points to belong to the engine, which keeps them for its whole
    life; their positions carry their own memory orders.
*/
struct TakeDescription
{
    /** Every track of the project: one that records gets a file (per part when
        splitting, and anew after a write failure). */
    struct Track
    {
        int slot = 0; // the track's index in the project
        bool armedAtStart = false; // its file is made at once; the others' when they first record
        juce::String fileName; // "<track>" part of the file name: safe and unique in the take
        juce::String name; // as the user gave it, for the metadata
        int inputChannel = 0; // the hardware input it records, from 0
        TrackRingBuffer* ring = nullptr;
        DropGapQueue* gaps = nullptr;
    };

    juce::File folder;
    juce::String sessionName; // as the user gave it: the metadata carries it unchanged
    juce::String takeStem; // "<safe session>_<YYYYMMDD_HHMMSS>[-N]", shared by every file
    int maxNameBytes = FileNames::maxFileNameBytes; // the longest name the take's folders take
    juce::String frameRate; // the project's, or ProjectDef::defaultFrameRate
    int sampleRate = 48000;
    int splitMinutes = 0; // 0: one file per track
    juce::Time started; // when the take's first sample was captured (before REC with pre-record), by the wall clock
    juce::int64 timeReferenceOrigin = 0; // the time reference of the take's first sample
    std::optional<TimecodeRate> timecode; // stamped from LTC: the timecode's rate (frameRate names it too)
    juce::String fileUidSeed; // each file's iXML FILE_UID comes from it and the file's name, the same in the mirror
    std::shared_ptr<MarkerList> markers;
    std::shared_ptr<PreRecordHistory> history; // what came before REC; kept while the take is written
    int preRecordSamples = 0; // the take's first samples, from the history: for the tracks armed at the start
    std::vector<Track> tracks; // in track order

    /** The name of a track's file of the given part (1 when not splitting):
        "<stem>[_partNNN]_<track>.wav". */
    juce::String fileNameOf (const Track& track, int part) const
    {
        return takeStem + FileNames::partSuffix (part, splitMinutes >= 1) + "_" + track.fileName + ".wav";
    }

    /** What a file's bext description (and iXML note) says of the take; a take
        stamped from LTC adds the timecode of the file's first sample, whose
        time reference that is. */
    juce::String description (juce::int64 timeReference) const
    {
        const auto said = "Molvane session: " + sessionName + " | Frame rate: " + frameRate + " fps";
        return timecode ? said + " | Timecode: " + startTimecode (timeReference) : said;
    }

    /** The label of the frame a time reference lies in (a take stamped from LTC). */
    juce::String startTimecode (juce::int64 timeReference) const
    {
        return timecode ? timecode->label (timecode->frameAt (timeReference, sampleRate)) : juce::String();
    }

    /** Samples per part, or 0 when not splitting. */
    juce::int64 splitLength() const noexcept { return (juce::int64) splitMinutes * sampleRate * 60; }
};
