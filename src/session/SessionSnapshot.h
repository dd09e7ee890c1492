// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StatusText.h"
#include "engine/MarkerList.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One picture of a session at a moment: what every front end shows. The
    session makes one about ten times a second and whenever something changes
    (RecorderSession::picture), so that the screen, the phone page, the HTTP
    port and OSC all show the same transport, time, status and arming. A plain
    value: once published it is never changed, and any thread may read it.
    Meters and waveforms are not in it: they are read live, 30 times a second.
*/
struct SessionSnapshot final
{
    enum class Transport
    {
        stopped,
        recording,
        finishing // stopped, the disk still writing what was captured
    };

    struct Track
    {
        int number = 0; // slot + 1
        juce::String name;
        int inputChannel = 0; // the hardware input it records, from 0
        bool armed = false;
        bool hasInput = false; // its input is among the device's active ones
        float peak = 0.0f; // linear, 1 = full scale
        int overs = 0; // since cleared (or since REC): runs at digital full scale
    };

    /** The timecode readout beside the clock, when the project's time reference is LTC. */
    struct Timecode
    {
        bool chosen = false; // the project's time reference is LTC
        juce::String text; // "10:00:00:12"; "--:--:--:--" before any frame
        juce::String state; // "LTC", "LTC STOPPED", "FREE RUN", "NO LTC"
        juce::String rate; // "25 fps", "29.97 DF"; empty before any frame
    };

    juce::int64 serial = 0; // grows by one with every picture
    juce::Time madeAt; // by the wall clock: the recorder's time of day
    Transport transport = Transport::stopped;
    bool locked = false;
    juce::String take; // the running or last take's name
    juce::Time takeStarted; // by the wall clock, its first sample (before REC with pre-record); 0 before the first take
    juce::File takeFolder, takeMirrorFolder; // where it is written (the mirror's empty without one)
    int files = 0, mirrorFiles = 0; // the take's files closed so far in each
    double seconds = 0.0; // of the running or last take
    double sampleRate = 0.0;
    juce::int64 bytes = 0; // of audio written in the output folder
    StatusText::SafetyInputs safety;
    std::vector<std::pair<juce::String, juce::Colour>> conditions; // every one that holds, the mirror's too, the most urgent first
    juce::String statusText; // the first condition, else "OK"
    juce::Colour statusColour;
    StatusText::MirrorInputs mirror;
    juce::File outputDrive, mirrorDrive; // where they are (or would be made): mount points; none unknown
    bool mirrorOnOutputDrive = false; // a copy there protects against nothing that takes the drive
    juce::String mirrorText;
    juce::Colour mirrorColour;
    int markerCount = 0;
    std::vector<TakeMarker> newestMarkers; // the take's last few, oldest first
    std::vector<Track> tracks;
    Timecode timecode;

    bool isRecording() const noexcept { return transport == Transport::recording; }

    /** "RECORDING", "FINISHING", "STOPPED". */
    const char* transportName() const noexcept;

    /** The time recorded as "HH:MM:SS.mmm". */
    juce::String timeText() const;
};
