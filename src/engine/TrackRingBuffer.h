// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** One track's lock-free single-producer single-consumer sample ring.

    Producer: the audio thread (writePos). Consumer: the disk thread (readPos).
    Each side loads its own position relaxed and publishes a new one with a
    release store; the other side loads it with acquire order, so the samples
    written before a position is published are visible to the reader.
    One position always stays free, so at most capacity - 1 samples wait.
*/
struct TrackRingBuffer
{
    static constexpr int capacity = 1 << 19;
    static constexpr int maxFill = capacity - 1;

    TrackRingBuffer() : samples (new float[(size_t) capacity])
    {
        // Touch every page now so that the audio thread never takes a page fault.
        std::fill (samples.get(), samples.get() + capacity, 0.0f);
    }

    /** Samples waiting; acquire loads of both positions, callable from either side. */
    int getFill() const noexcept
    {
        const auto w = writePos.load (std::memory_order_acquire);
        const auto r = readPos.load (std::memory_order_acquire);
        return (w - r + capacity) & (capacity - 1);
    }

    /** Puts n samples (null: silence) into a circular buffer of `size` samples
        from `start` on, wrapping at its end; n is at most `size`. */
    static void writeWrapped (float* buffer, int size, int start, const float* input, int n) noexcept
    {
        const int firstPart = juce::jmin (n, size - start);

        if (input != nullptr)
        {
            std::copy (input, input + firstPart, buffer + start);
            std::copy (input + firstPart, input + n, buffer);
        }
        else
        {
            std::fill (buffer + start, buffer + start + firstPart, 0.0f);
            std::fill (buffer, buffer + n - firstPart, 0.0f);
        }
    }

    /** Positions back to 0; only while neither side runs on this ring. */
    void reset() noexcept
    {
        writePos.store (0);
        readPos.store (0);
    }

    std::unique_ptr<float[]> samples;
    std::atomic<int> writePos { 0 };
    std::atomic<int> readPos { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackRingBuffer)
};
