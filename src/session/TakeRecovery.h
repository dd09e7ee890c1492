// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Finds the takes in a folder that were never closed (the program was killed,
    the power went) and mends them: every wave file whose header counts fewer
    samples than it holds is brought up to its last complete sample
    (WavRecovery), and the take's log, which then lacks its last line, gets a
    line that says what was recovered. A second look changes nothing.

    Pure functions of the folder, on any thread (the session runs them off the
    message thread). A take being written is left alone: the running take,
    named by the caller, and any take with a file written to in the last
    liveSeconds (a take that has just started, or another program's).
*/
namespace TakeRecovery
{
/** What the log of a closed take says, last or after the end of the writing. */
inline const char* const writtenText = "all files written";
inline const char* const recoveredText = "recovered:";

/** A file of a take that is being written changes at least every second. */
constexpr double liveSeconds = 10.0;

struct Take
{
    juce::String name; // the take's stem
    int files = 0; // wave files whose header was brought up
    double secondsAdded = 0.0; // the most any of them gained
};

std::vector<Take> recoverFolder (const juce::File& folder, const juce::String& runningStem);

/** "Recovered take <name>: 8 files, 0.8 s added" */
juce::String describe (const Take& take);
} // namespace TakeRecovery
