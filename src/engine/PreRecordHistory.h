// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** The last seconds of every track's input before a take, so that a take can
    begin with what was played just before REC. Apart from the tracks' rings,
    which keep their whole room for disk stalls.

    - allocate(): the message thread, while the callback cannot write (the
      device is stopped, or the history is held): all memory is made and
      touched there, never in the callback.
    - writeSlot(), endBlock(): the audio thread, only while it isWritable(),
      then every slot of a block before endBlock(). A block that is not
      written breaks the history: the next written block starts it anew.
    - hold(), release(): any thread. While one holder (a take being written)
      reads the history, the callback leaves it alone. `holders` is
      sequentially consistent, like the engine's callbackActive, so that once
      hold() returns and no block is in flight the history stands still.
    - length(), piece(): readers, once the history stands still (the samples
      and positions were written before the block's end, which the engine's
      in-flight handshake or a thread start orders before the reading).
*/
class PreRecordHistory final
{
public:
    /** The choices of pre-record time in seconds; 0 is off. */
    static constexpr int choices[] = { 0, 2, 5, 10 };

    /** `seconds` if it is one of the choices, else 0. */
    static int validSeconds (int seconds) noexcept;

    /** The choice after `seconds`: off, 2, 5, 10, then off again. */
    static int nextChoice (int seconds) noexcept;

    PreRecordHistory() = default;

    /** Room for `samplesPerSlot` samples of `slots` tracks (0: none); the
        history starts empty. Keeps the memory when the size is unchanged. */
    void allocate (int slots, int samplesPerSlot);
    int capacity() const noexcept { return samplesPerSlot; }
    size_t bytesAllocated() const noexcept { return (size_t) slots * (size_t) samplesPerSlot * sizeof (float); }

    bool isWritable() const noexcept { return samplesPerSlot > 0 && holders.load() == 0; }

    /** Audio thread: a block of a slot (null: silence) at the current position. */
    void writeSlot (int slot, const float* input, int numSamples) noexcept;

    /** Audio thread: the block's slots are written. `continues` is false when
        the last block was not written. */
    void endBlock (int numSamples, bool continues) noexcept;

    bool isHeld() const noexcept { return holders.load() > 0; }
    void hold() noexcept { holders.fetch_add (1); }
    void release() noexcept { holders.fetch_sub (1); }

    /** The message thread, while the callback leaves the history alone (a
        take has begun): what it holds went into that take, so that the next
        take never begins with it again, even when no block arrives in
        between. piece() still reads it. */
    void consume() noexcept { filled.store (0, std::memory_order_relaxed); }

    /** Samples that the history holds, at most `limit`. */
    int length (int limit) const noexcept { return juce::jmin (limit, filled.load (std::memory_order_relaxed)); }

    /** The contiguous samples of a slot from `offset` samples into the last
        `historyLength`: a pointer and how many follow it (at most `wanted`). */
    std::pair<const float*, int> piece (int slot, int historyLength, int offset, int wanted) const noexcept;

private:
    std::unique_ptr<float[]> samples; // slot-major, samplesPerSlot each
    int slots = 0;
    int samplesPerSlot = 0;
    std::atomic<int> writePos { 0 }; // audio thread, relaxed
    std::atomic<int> filled { 0 }; // audio thread, relaxed; at most samplesPerSlot
    std::atomic<int> holders { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreRecordHistory)
};
