// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Where a track's dropped blocks belong, so that the disk thread can put the
    same number of zero samples at that point and every file stays sample-aligned.

    Positions count the samples the audio thread has put into the track's ring
    since the start of the recording. Drops at the same position (the ring stays
    full for several blocks) merge into one record.

    Producer: the audio thread (blockWritten, blockDropped); it publishes a new
    record with a release store of `head` and grows the newest record with a
    relaxed addition. The newest record can only grow while no ring sample follows
    it; the disk thread takes a record only once a ring sample follows it (or
    after the recording has stopped), and sees the final length through the ring's
    own release/acquire pair on writePos.
    Consumer: the disk thread (peek, pop).
    reset(): the message thread, while the recording is stopped.
*/
class DropGapQueue final
{
public:
    static constexpr juce::uint32 capacity = 1024;

    struct Gap
    {
        juce::int64 position = 0;
        std::atomic<juce::int64> length { 0 };
    };

    DropGapQueue() = default;

    /** Audio thread: n samples went into the ring. */
    void blockWritten (int n) noexcept { producedSamples += n; }

    /** Audio thread: a block of n samples was dropped at the current position.
        Returns false if the queue has no room left (the drop then loses its place). */
    bool blockDropped (int n) noexcept
    {
        const auto h = head.load (std::memory_order_relaxed);
        const auto t = tail.load (std::memory_order_acquire);

        if (h != t)
        {
            auto& newest = gaps[(h - 1) % capacity];

            if (newest.position == producedSamples)
            {
                newest.length.fetch_add (n, std::memory_order_relaxed);
                return true;
            }
        }

        if (h - t >= capacity)
            return false;

        auto& gap = gaps[h % capacity];
        gap.position = producedSamples;
        gap.length.store (n, std::memory_order_relaxed);
        head.store (h + 1, std::memory_order_release);
        return true;
    }

    /** Disk thread: the i-th record from the oldest (0 = oldest), or null. */
    const Gap* peek (juce::uint32 i) const noexcept
    {
        const auto t = tail.load (std::memory_order_relaxed);
        return head.load (std::memory_order_acquire) - t <= i ? nullptr : &gaps[(t + i) % capacity];
    }

    /** Disk thread: the oldest record is done with. */
    void pop() noexcept { tail.store (tail.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

    /** Message thread, only while the recording is stopped. */
    void reset() noexcept
    {
        head.store (0);
        tail.store (0);
        producedSamples = 0;
    }

private:
    std::array<Gap, capacity> gaps;
    std::atomic<juce::uint32> head { 0 }, tail { 0 };
    juce::int64 producedSamples = 0; // audio thread only (reset while stopped)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropGapQueue)
};
