// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RingSet.h"
#include "project/ProjectDef.h"

#include <array>
#include <atomic>
#include <memory>

/** The tracks the engine records: for each of the 128 slots its hardware
    input and arming, the tracks' names, how many there are, and where each
    hardware input lies among the inputs the device delivers.

    Threads and orders:
    - load, useDefaultTracks, setArmed: the message thread. Arming, inputs and
      counts are relaxed atomics; the names an immutable list, replaced whole
      with an atomic shared_ptr store and read with an atomic load (never on
      the audio thread).
    - mapInputs: at the device's start, before JUCE lets the device call the
      callback (its callback lock orders the plain map it writes).
    - packedInputOf: the audio thread; the getters: any thread, but hasInput
      and armedWithoutInput, which read the map and the unfed inputs, on the
      message thread, which alone sets those (setUnfedInputs).
*/
class TrackTable final
{
public:
    static constexpr int slots = RingSet::slots;

    /** Hardware inputs a track can name; a higher one is never active. */
    static constexpr int maxInputChannels = 256;

    TrackTable();

    /** The project's tracks into the first slots; the rest neither armed nor
        heard. Returns how many slots the project fills. */
    int load (const ProjectDef& project);

    /** Without a project: every input an unarmed track of its own. */
    void useDefaultTracks (int count);

    void setArmed (int slot, bool shouldBeArmed);

    /** The device delivers its active inputs only, packed in order: input k
        is at the number of active inputs below k. */
    void mapInputs (const juce::BigInteger& activeInputs);

    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < slots; }

    /** The project's track count, or without one the device's active inputs. */
    int trackCount() const noexcept;

    /** The project's track count alone (0 without a project). */
    int projectTracks() const noexcept { return numTracks.load (std::memory_order_relaxed); }

    bool isArmed (int slot) const noexcept;
    int armedCount() const noexcept;
    int inputChannelOf (int slot) const noexcept;

    /** "Ch <n>" for a track without a name. */
    juce::String nameOf (int slot) const;

    /** Where a slot's input lies among the delivered ones, or -1. */
    int packedInputOf (int slot) const noexcept;

    /** Where a hardware input lies among the delivered ones, or -1 (also
        for one out of range). The audio thread, like packedInputOf. */
    int packedIndexOf (int input) const noexcept { return input >= 0 && input < maxInputChannels ? packedIndices[(size_t) input] : -1; }

    /** Inputs the device delivers that nothing feeds (a JACK port without
        a connection): their tracks have no input. Message thread. */
    void setUnfedInputs (const juce::BigInteger& inputs) { unfedInputs = inputs; }

    bool hasInput (int slot) const;
    int armedWithoutInput() const;

private:
    using Names = std::shared_ptr<const juce::StringArray>;

    struct Slot
    {
        std::atomic<bool> armed { false };
        std::atomic<int> inputChannel { 0 };
    };

    void setNames (juce::StringArray newNames);

    std::array<Slot, slots> table;
    std::atomic<int> numTracks { 0 };
    std::atomic<int> numActiveInputs { 0 };
    Names names;
    std::array<int, maxInputChannels> packedIndices {}; // hardware input -> index in the callback's inputs, or -1
    juce::BigInteger unfedInputs; // the message thread's alone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackTable)
};
