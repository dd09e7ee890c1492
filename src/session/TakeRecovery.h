// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Finds the takes in a folder that were never closed (the program was killed,
    the power went) and mends them. Only this program's takes are touched: a
    take whose log lacks its last line, and of it only the wave files named
    with its stem that this program wrote (WavRecovery checks their bext).
    Each file whose header counts fewer samples than it holds is brought up to
    its last complete sample, a closed one's whole chunks come to be counted,
    and the take's log gets a line that says what was recovered. A second look
    changes nothing.

    Pure functions of the folder, on any thread (the session runs them off the
    message thread). A take being written is left alone: the running take,
    named by the caller, and any take with a file written to in the last
    liveSeconds (a take that has just started, or another instance's); such a
    take is named as waiting, for the caller to look again later.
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
    int files = 0; // wave files whose header was brought up (or that came to count their chunks)
    double secondsAdded = 0.0; // the most any of them gained
};

struct Findings
{
    std::vector<Take> recovered;
    juce::StringArray waiting; // open takes left alone as being written, but the running one
    juce::Time quietAt; // when the waiting ones will have been quiet for liveSeconds, unless written to
};

Findings recoverFolder (const juce::File& folder, const juce::String& runningStem);

/** "Recovered take <name>: 8 files, 0.8 s added" */
juce::String describe (const Take& take);
} // namespace TakeRecovery
