// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TakeTextFile.h"
#include "engine/RecorderEngine.h"

#include <memory>
#include <vector>

/** A take's log: "<take>.log" next to its files (and the mirror's), a plain text that says what
    was recorded from where into which files, and, each with the time of day,
    everything that happened to it: audio missing and back, drops, write
    errors, xruns, new parts, the stop and the end of the writing. A user who
    finds a gap in a file can read here why. Every line is on disk as soon as
    it is written.

    Message thread only; it reads the engine's figures when polled.
*/
class TakeJournal final
{
public:
    explicit TakeJournal (const RecorderEngine& engine);
    ~TakeJournal();

    /** Opens the log of the take the engine has just started, in each of its
        folders, and writes its head, with who started it. */
    void begin (const juce::String& deviceDescription, const juce::Array<juce::File>& takeFolders, const juce::String& startedBy);

    /** Writes what changed since the last poll. */
    void poll (bool audioMissing, int xRuns);

    /** A line with the time of day. */
    void note (const juce::String& text);

    /** The take was stopped, by whom: what it holds; then closes with
        `written` once the disk is done. */
    void stopped (const juce::String& stoppedBy);
    void written();

private:
    void writeLine (const juce::String& text);
    void noteOvers();
    void noteFailing (const juce::String& destination, int failing, int& seen);
    void noteContinuations (const juce::String& destination, const DestinationFigures& figures);

    const RecorderEngine& engine;
    TakeTextFile file;
    std::vector<juce::int64> dropsSeen; // per track of the take
    struct Overs
    {
        int seen = 0; // the engine's count at the last poll
        int total = 0; // in the take, through clearings
    };

    std::vector<Overs> overs; // per track of the take
    int errorsSeen = 0, partSeen = 1, xRunsSeen = 0, mirrorErrorsSeen = 0;
    juce::int64 mirrorDropsSeen = 0;
    bool audioMissingSeen = false;
    int outputFailingSeen = 0, mirrorFailingSeen = 0; // tracks whose writes failed
    bool preRecordTold = true; // the pre-record is all in the output folder, or the take has none
    double begunAtMs = 0.0; // millisecond counter at REC

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeJournal)
};
