// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskStallWatch.h"

DiskStallWatch::DiskStallWatch (const RecorderEngine& e) : engine (e) {}

void DiskStallWatch::tick (double nowMs)
{
    if (! engine.isRecording())
    {
        stalled = false;
        lastBytes = -1;
        return;
    }

    const auto output = engine.figuresOf (DestinationRole::output);
    const auto bytes = output.bytesWritten;
    // maxRingFill is a fraction of a ring; multiplied by maxFill, it becomes samples, which are
    // compared against waitingSamples.
    const bool waiting = output.maxRingFill * (float) TrackRingBuffer::maxFill >= (float) waitingSamples;

    // The clock restarts whenever bytes move or the rings hold less than waitingSamples, so a
    // stall needs both to stand for more than stallLimitMs.
    if (bytes != lastBytes || ! waiting)
    {
        lastBytes = bytes;
        lastMoveMs = nowMs;
    }

    stalled = nowMs - lastMoveMs > stallLimitMs;
}
