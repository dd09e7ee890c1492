// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** A track's min/max overview: one column per 512 input samples, 2048 columns kept.

    Written by the audio thread only (and, while a take's device is away and
    no callback runs, by the device's start, which marks the time it was gone:
    addGap), columns and bucket fields plainly, then writeCount with a
    release store. Readers (UI timers on the message thread)
    load writeCount with acquire order and read the last min(writeCount, 2048)
    columns, oldest first, at indices (writeCount - n + j) mod 2048.
    takeStart, the count of columns before the running or last take's first
    (with pre-record, columns written before REC belong to the take), is
    written and read on the message thread.
*/
struct WaveformBuffer
{
    static constexpr int numColumns = 2048;
    static constexpr int samplesPerColumn = 512;

    WaveformBuffer() = default;

    struct Column
    {
        float min = 0.0f; // <= 0, or gapMark
        float max = 0.0f; // >= 0

        /** A column of the time the device was gone: silence in the files. */
        bool isGap() const noexcept { return min > 0.0f; }
    };

    static constexpr float gapMark = 1.0f;

    /** `samples` of time without a device, as gap columns after what came
        before (a column begun before goes on as a gap). Only while no callback
        runs; a gap longer than the buffer leaves it all gap. */
    void addGap (juce::int64 samples) noexcept
    {
        const auto total = (juce::int64) bucketCount + samples;
        const auto whole = total / samplesPerColumn;
        auto count = writeCount.load (std::memory_order_relaxed);

        for (juce::int64 k = juce::jmax ((juce::int64) 0, whole - numColumns); k < whole; ++k)
            columns[(count + (juce::uint32) k) % numColumns] = { gapMark, 0.0f };

        writeCount.store (count + (juce::uint32) whole, std::memory_order_release);
        bucketCount = (int) (total % samplesPerColumn);
        bucketLow = bucketHigh = 0.0f;
    }

    /** Columns back to none; the column contents stay. Only feeds displays, so a
        reset racing the audio thread is harmless. */
    void reset() noexcept
    {
        writeCount.store (0);
        takeStart.store (0, std::memory_order_relaxed);
        bucketLow = 0.0f;
        bucketHigh = 0.0f;
        bucketCount = 0;
    }

    /** A take begins `columnsBefore` columns ago (its pre-record), or now. */
    void startTake (juce::uint32 columnsBefore) noexcept
    {
        const auto count = writeCount.load (std::memory_order_relaxed);
        takeStart.store (count - juce::jmin (count, columnsBefore), std::memory_order_relaxed);
    }

    std::array<Column, numColumns> columns {};
    std::atomic<juce::uint32> writeCount { 0 };
    std::atomic<juce::uint32> takeStart { 0 };
    float bucketLow = 0.0f; // magnitude of the most negative sample of the column being built
    float bucketHigh = 0.0f; // highest sample of the column being built
    int bucketCount = 0; // samples already in the column being built

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformBuffer)
};
