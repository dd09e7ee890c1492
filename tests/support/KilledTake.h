// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Records `tracks` tracks of the test signal into `folder` in a process of
    its own (molvane_record_child), then kills it with SIGKILL after about
    `ms` milliseconds: no destructor runs, no header is written at the end.
    Returns the seconds it recorded, or a negative number if it did not run. */
inline double recordUntilKilled (const juce::File& folder, int tracks, int ms)
{
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { MOLVANE_RECORD_CHILD, folder.getFullPathName(), juce::String (tracks) }))
        return -1.0;

    char text[9] = {}; // "recording"

    if (child.readProcessOutput (text, 9) != 9)
        return -1.0;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (ms);
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    child.kill();
    child.waitForProcessToFinish (5000);
    return elapsed;
}
