// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RingSet.h"

RingSet::RingSet()
{
    for (int i = 0; i < slots; ++i)
    {
        rings[(size_t) i] = std::make_unique<TrackRingBuffer>();
        gapQueues[(size_t) i] = std::make_unique<DropGapQueue>();
    }
}

void RingSet::record (int slot, const float* input, int numSamples) noexcept
{
    auto& target = ring (slot);

    // A block goes into the ring whole or not at all, so the ring never holds part of a block and
    // the silence marked below covers exactly the missing samples.
    if (target.freeSpace() < numSamples)
    {
        // The whole block goes; the disk thread puts silence in its place.
        droppedCounts[(size_t) slot].fetch_add (numSamples, std::memory_order_relaxed);
        gaps (slot).blockDropped (numSamples);
        return;
    }

    target.write (input, numSamples);
    gaps (slot).blockWritten (numSamples);
}

void RingSet::skip (int slot, juce::int64 n, bool silence) noexcept
{
    // Silence is written into the track's file as zeros, while a skipped stretch only moves where
    // the track's later samples fall on its timeline.
    if (silence)
        gaps (slot).blockDropped (n);
    else
        gaps (slot).blockSkipped (n);
}

void RingSet::reset (int slot) noexcept
{
    ring (slot).reset();
    gaps (slot).reset();
    droppedCounts[(size_t) slot].store (0);
}
