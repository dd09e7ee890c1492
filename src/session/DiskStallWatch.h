// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/DiskWriter.h"
#include "engine/RecorderEngine.h"

/** Watches a running take for a disk that stops taking data (a drive that
    hangs, a network share that went away) while no write has failed yet: the
    byte count stands still although audio waits in the rings. Without it the
    screen would read "RECORDING" with a frozen byte count until the rings
    overflow, seconds later.

    Message thread: tick() at a steady rate (the session's timer) and the getter.
*/
class DiskStallWatch final
{
public:
    /** How long the byte count may stand still with audio waiting. */
    static constexpr double stallLimitMs = 2000.0;

    /** Audio waiting, in samples of the fullest armed ring: more than the disk
        thread takes in one write, so that a disk between two writes never counts. */
    static constexpr int waitingSamples = 2 * DiskWriter::chunkSamples;

    explicit DiskStallWatch (const RecorderEngine& engine);

    /** Reads the engine; `nowMs` is a monotonic clock's reading. */
    void tick (double nowMs);

    bool isStalled() const noexcept { return stalled; }

private:
    const RecorderEngine& engine;
    juce::int64 lastBytes = -1;
    double lastMoveMs = 0.0;
    bool stalled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiskStallWatch)
};
