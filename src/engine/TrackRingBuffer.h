// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** One track's lock-free single-producer single-consumer sample ring. It
    owns both halves: the producer's operations (the audio thread: freeSpace,
    write) and the consumer's (the disk thread: read), each moving only its
    own position, and the two positions live on cache lines of their own, so
    that neither side's stores slow the other's loads.

    Each side loads its own position relaxed and publishes a new one with a
    release store; the other side loads it with acquire order, so the samples
    written before a position is published are visible to the reader, and a
    slot is written again only after the reader has published that it is done.
    One position always stays free, so at most capacity - 1 samples wait.
*/
class TrackRingBuffer final
{
public:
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

    /** The producer: room for this many samples. */
    int freeSpace() const noexcept { return maxFill - getFill(); }

    /** The producer: n samples (null: silence), at most freeSpace(). */
    void write (const float* input, int n) noexcept
    {
        const int start = writePos.load (std::memory_order_relaxed);
        writeWrapped (samples.get(), capacity, start, input, n);
        writePos.store ((start + n) & (capacity - 1), std::memory_order_release);
    }

    /** The consumer: hands the oldest n samples (at most getFill()) to
        `use (first, firstCount, second, secondCount)`, the second run being
        what lies past the ring's end, then frees them. */
    template <typename Use>
    void read (int n, Use&& use) noexcept
    {
        const int start = readPos.load (std::memory_order_relaxed);
        const int firstPart = juce::jmin (n, capacity - start);
        use (samples.get() + start, firstPart, samples.get(), n - firstPart);
        readPos.store ((start + n) & (capacity - 1), std::memory_order_release);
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

private:
    static constexpr size_t cacheLine = 64;

    std::unique_ptr<float[]> samples;
    alignas (cacheLine) std::atomic<int> writePos { 0 }; // the producer's
    alignas (cacheLine) std::atomic<int> readPos { 0 }; // the consumer's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackRingBuffer)
};
