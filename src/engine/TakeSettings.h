// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/ProjectDef.h"

/** What the recorder asks of a take beyond the tracks themselves. A plain value,
    made on the message thread and copied into the take. */
struct TakeSettings
{
    juce::File folder; // created when the take starts
    juce::String sessionName { "Session" }; // made safe for file names by the take
    int splitMinutes = 0; // 0 for one file per track, else a RecordingFormat split choice
    ProjectDef::TimeReference timeReference = ProjectDef::TimeReference::takeStart;
    juce::File mirrorFolder {}; // the same files again, when set (and not the folder itself)
    bool numberedFileNames = false; // each track's file name part begins with its number
};
