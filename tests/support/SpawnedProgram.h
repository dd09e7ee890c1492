// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** A program started with posix_spawn, its standard output piped to us.

    juce::ChildProcess builds the argument list in the forked child, which
    allocates memory there; in a process with other threads running (our
    network and audio threads) that can deadlock on an allocator lock another
    thread held at the fork, as AddressSanitizer's allocator did. Here nothing
    but exec runs in the child. */
class SpawnedProgram final
{
public:
    explicit SpawnedProgram (const juce::StringArray& arguments);

    /** Kills the program if it still runs and reaps it. */
    ~SpawnedProgram();

    bool started() const noexcept { return pid > 0; }

    /** What the program writes until it closes its output or the time is up. */
    juce::String readOutput (int timeoutMs);

    /** The exit code, or -1 if it has not ended within the time (or was killed). */
    int waitForExit (int timeoutMs);

    void kill();

    /** Sends `number` to the program while it runs. */
    void signal (int number);

private:
    pid_t pid = -1;
    int output = -1;
    int exitCode = -1;
    bool reaped = false;

    JUCE_DECLARE_NON_COPYABLE (SpawnedProgram)
};
