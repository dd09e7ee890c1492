// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TrackRingBuffer.h"

#include <vector>

/** The timecode input's samples, kept by their place on the engine's clock
    (the samples its callback has taken since it was made).

    Threads: write on the audio thread, for the block that begins at the
    clock's count before the callback publishes the new count; read on the LTC
    reader's thread, behind that published count. A reader that falls more
    than `usable` samples behind has lost samples (the writer went round):
    it must skip ahead. The samples themselves are plain floats, ordered by
    the clock's release store and the reader's acquire load.
*/
class LtcRing final
{
public:
    static constexpr int capacity = 1 << 17; // 2.7 s at 48 kHz
    static constexpr int largestBlock = 16384; // a device's largest block, or more
    static constexpr int usable = capacity - largestBlock; // what a reader may still read behind the clock

    LtcRing() : samples ((size_t) capacity, 0.0f) {}

    /** Audio thread: a block at `position` on the clock (null: silence). */
    void write (juce::int64 position, const float* input, int n) noexcept
    {
        TrackRingBuffer::writeWrapped (samples.data(), capacity, (int) (position & (capacity - 1)), input, n);
    }

    /** Reader: `n` samples from `position`, which lies within `usable` of the clock. */
    void read (juce::int64 position, float* destination, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
            destination[i] = samples[(size_t) ((position + i) & (capacity - 1))];
    }

private:
    std::vector<float> samples;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LtcRing)
};
