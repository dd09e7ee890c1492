// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreRecordHistory.h"
#include "TrackRingBuffer.h"

int PreRecordHistory::validSeconds (int seconds) noexcept
{
    // Anything not among the choices is off: 3 gives 0.
    for (const int choice : choices)
        if (seconds == choice)
            return seconds;

    return 0;
}

int PreRecordHistory::nextChoice (int seconds) noexcept
{
    // The loop stops before the last choice, so 10 wraps to off. An invalid value counts as off: 5
    // gives 10, 10 gives 0, and 7 gives 2.
    for (size_t i = 0; i + 1 < std::size (choices); ++i)
        if (choices[i] == validSeconds (seconds))
            return choices[i + 1];

    return choices[0];
}

void PreRecordHistory::allocate (int slotCount, int perSlot)
{
    // Both positions are reset even when the memory is kept, so the history always starts empty.
    writePos.store (0, std::memory_order_relaxed);
    filled.store (0, std::memory_order_relaxed);

    if (slotCount == slots && perSlot == samplesPerSlot)
        return;

    samples.reset();
    slots = juce::jmax (0, slotCount);
    samplesPerSlot = juce::jmax (0, perSlot);

    if (bytesAllocated() == 0)
        return;

    // Zero-filled, so that every page exists before the callback writes to it.
    const auto total = (size_t) slots * (size_t) samplesPerSlot;
    samples.reset (new float[total]);
    std::fill (samples.get(), samples.get() + total, 0.0f);
}

void PreRecordHistory::writeSlot (int slot, const float* input, int numSamples) noexcept
{
    if (slot < 0 || slot >= slots)
        return;

    auto* row = samples.get() + (size_t) slot * (size_t) samplesPerSlot;

    // A block longer than the history keeps its end.
    if (numSamples > samplesPerSlot)
    {
        if (input != nullptr)
            input += numSamples - samplesPerSlot;

        numSamples = samplesPerSlot;
    }

    // Every slot of a block writes at the same writePos; only endBlock() advances it.
    TrackRingBuffer::writeWrapped (row, samplesPerSlot, writePos.load (std::memory_order_relaxed), input, numSamples);
}

void PreRecordHistory::endBlock (int numSamples, bool continues) noexcept
{
    const int n = juce::jmin (numSamples, samplesPerSlot);
    writePos.store ((writePos.load (std::memory_order_relaxed) + n) % samplesPerSlot, std::memory_order_relaxed);
    // A broken history restarts its count at this block's n.
    filled.store (juce::jmin (samplesPerSlot, (continues ? filled.load (std::memory_order_relaxed) : 0) + n), std::memory_order_relaxed);
}

std::pair<const float*, int> PreRecordHistory::piece (int slot, int historyLength, int offset, int wanted) const noexcept
{
    if (slot < 0 || slot >= slots || samplesPerSlot == 0)
        return { nullptr, 0 };

    // Adding 2 * samplesPerSlot keeps the sum non-negative while historyLength stays within the
    // capacity. With 1000 per slot, writePos 200 and length 500, the start is 700 and at most 300
    // samples follow. A second call with offset 300 reads on from 0.
    const int start = (writePos.load (std::memory_order_relaxed) - historyLength + offset + 2 * samplesPerSlot) % samplesPerSlot;
    const auto* row = samples.get() + (size_t) slot * (size_t) samplesPerSlot;
    return { row + start, juce::jmin (wanted, samplesPerSlot - start) };
}
