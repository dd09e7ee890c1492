// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionSnapshot.h"
#include "engine/RecorderEngine.h"

/** What the session makes of the timecode on the project's LTC input: the
    readout beside the clock, the status's NO LTC and rate warnings, the
    warning a take starts with, and what the take's log says of the
    timecode as it comes and goes.

    Message thread only (it reads the engine's LTC reader and the running
    take's time reference).
*/
class TimecodeWatch final
{
public:
    explicit TimecodeWatch (const RecorderEngine& e) : engine (e) {}

    /** The project's choice: LTC on an input (from 0), at a frame rate. */
    void projectLoaded (const ProjectDef& project);

    /** The readout: the timecode at the engine's clock now, and its state. */
    SessionSnapshot::Timecode view() const;

    /** LTC is chosen but not heard. */
    bool isMissing() const;

    /** "LTC 25 FPS, PROJECT 29.97" while the LTC heard runs at another rate
        than the project's; empty otherwise. */
    juce::String rateMismatch() const;

    /** What REC is warned of: no LTC on the input; empty when there is. */
    juce::String startWarning() const;

    /** The log's lines for a take that just started: where its time
        reference came from, and a rate other than the project's. */
    juce::StringArray takeStarted();

    /** Each tick of a take: "LTC lost at ..., free-running" and "LTC back
        at ...", with how far the timecode heard is from the take's count. */
    juce::StringArray tick (bool recording);

private:
    juce::String inputName() const;
    std::optional<TimecodeRate> mismatchedRate() const; // the LTC's, heard and measured, when not the project's

    const RecorderEngine& engine;
    bool chosen = false;
    int input = 0;
    juce::String projectRate;
    bool wasPresent = false; // at the last tick of a take

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeWatch)
};
