// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Where a track's missing stretches belong, so that the disk thread can put
    the same number of zero samples at that point and every file stays
    sample-aligned. A stretch is either silence (blocks dropped because the ring
    was full, or time the device was away), which always goes into the file, or
    a time the track was not armed, which goes in as silence only between
    recorded samples: before the first it moves the file's start, after the
    last it is left out.

    Positions count the samples the audio thread has put into the track's ring
    since the start of the recording. Stretches of one kind at the same position
    (the ring stays full for several blocks) merge into one record.

    Producer: the audio thread (blockWritten, blockDropped, blockSkipped), or
    the message thread while the device is stopped (its start and stop, under
    JUCE's callback lock, order the two); it publishes a new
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
        bool silence = true; // false: the track was not armed
    };

    DropGapQueue() = default;

    /** Audio thread: n samples went into the ring. */
    void blockWritten (int n) noexcept { producedSamples += n; }

    /** Producer: n samples of silence belong at the current position (a block
        dropped, or time without a device). Returns false if the queue has no
        room left (the stretch then loses its place). */
    bool blockDropped (juce::int64 n) noexcept { return add (n, true); }

    /** Producer: the track was not armed for n samples at the current position. */
    bool blockSkipped (juce::int64 n) noexcept { return add (n, false); }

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
    bool add (juce::int64 n, bool silence) noexcept
    {
        const auto h = head.load (std::memory_order_relaxed);
        const auto t = tail.load (std::memory_order_acquire);

        if (h != t)
        {
            auto& newest = gaps[(h - 1) % capacity];

            if (newest.position == producedSamples && newest.silence == silence)
            {
                newest.length.fetch_add (n, std::memory_order_relaxed);
                return true;
            }
        }

        if (h - t >= capacity)
            return false;

        auto& gap = gaps[h % capacity];
        gap.position = producedSamples;
        gap.silence = silence;
        gap.length.store (n, std::memory_order_relaxed);
        head.store (h + 1, std::memory_order_release);
        return true;
    }

    std::array<Gap, capacity> gaps;
    std::atomic<juce::uint32> head { 0 }, tail { 0 };
    juce::int64 producedSamples = 0; // audio thread only (reset while stopped)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropGapQueue)
};
