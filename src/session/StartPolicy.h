// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** What became of a request to start a take, and why: the screen shows the
    reason, the remote controls only act. */
struct StartAnswer
{
    enum class Outcome
    {
        started, // no reason
        warned, // started, with a warning to show
        refused, // not started: too little space, or the last take is still being written
        alreadyRecording // nothing changed
    };

    Outcome outcome = Outcome::started;
    juce::String reason;
};

/** Whether the free space on the take's volume allows a take. Pure; any thread. */
namespace StartPolicy
{
/** Why a take does not start while the last one is still being written. */
inline const char* const stillFinishing = "The last take is still being written to disk. Recording can start once it is complete.";

/** Below this much recording time a take does not start. */
constexpr juce::int64 refuseBelowSeconds = 600;

/** Below this much a take starts with a warning. */
constexpr juce::int64 warnBelowSeconds = 28800;

/** Refused below 10 minutes and warned below 8 hours at this data rate; a rate or
    free space that is not known (0 or less) starts without a check. */
StartAnswer check (juce::int64 bytesPerSecond, juce::int64 freeBytes);
} // namespace StartPolicy
