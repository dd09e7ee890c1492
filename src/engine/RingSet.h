// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DropGapQueue.h"
#include "TrackRingBuffer.h"

#include <array>
#include <atomic>
#include <memory>

/** The rings and gap queues that one destination's disk thread reads: one per
    track slot. Each destination of a take (the output folder, the mirror) has
    its own, so that a destination that falls behind drops blocks (silence in
    their place, counted) in its own files only and never holds back the other.

    All memory is made and touched in the constructor. record(), skip() and the
    ring and queue positions follow TrackRingBuffer and DropGapQueue: the audio
    thread produces, the destination's disk thread consumes; reset() only while
    neither runs on the set. `dropped`: relaxed additions by the producer, read
    anywhere.
*/
class RingSet final
{
public:
    static constexpr int slots = 128;

    RingSet();

    /** The producer: a block of a slot (null: silence) into its ring, or, when
        the ring has no room for it, dropped whole and marked as silence. */
    void record (int slot, const float* input, int numSamples) noexcept;

    /** The producer: the slot was not armed for n samples, or (silence) had
        no device for n samples. */
    void skip (int slot, juce::int64 n, bool silence) noexcept;

    void reset (int slot) noexcept;

    TrackRingBuffer& ring (int slot) noexcept { return *rings[(size_t) slot]; }
    DropGapQueue& gaps (int slot) noexcept { return *gapQueues[(size_t) slot]; }
    const TrackRingBuffer& ring (int slot) const noexcept { return *rings[(size_t) slot]; }
    juce::int64 dropped (int slot) const noexcept { return droppedCounts[(size_t) slot].load (std::memory_order_relaxed); }

    /** How full a slot's ring is, 0..1; either side. */
    float fillRatio (int slot) const noexcept { return (float) ring (slot).getFill() / (float) TrackRingBuffer::maxFill; }

    /** Bytes of sample memory a set holds. */
    static constexpr size_t bytes() noexcept { return (size_t) slots * TrackRingBuffer::capacity * sizeof (float); }

private:
    std::array<std::unique_ptr<TrackRingBuffer>, slots> rings;
    std::array<std::unique_ptr<DropGapQueue>, slots> gapQueues;
    std::array<std::atomic<juce::int64>, slots> droppedCounts {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingSet)
};
