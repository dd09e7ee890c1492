// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackTable.h"

#include <juce_events/juce_events.h>

// Input k starts at index k. setNames with an empty list makes sure a names list exists before
// nameOf first loads it.
TrackTable::TrackTable()
{
    // Until a device says which of its inputs are active, all of them count.
    for (int k = 0; k < maxInputChannels; ++k)
        packedIndices[(size_t) k] = k;

    setNames ({});
}

int TrackTable::load (const ProjectDef& project)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const int count = juce::jmin ((int) project.tracks.size(), slots);
    juce::StringArray newNames;

    // Every slot is written, so slots a smaller project leaves behind read input 0 and are
    // disarmed. For example, with 3 tracks, slots 3 to 127 end up unarmed on input 0.
    for (int i = 0; i < slots; ++i)
    {
        const bool used = i < count;
        newNames.add (used ? project.tracks[(size_t) i].name : juce::String());
        table[(size_t) i].inputChannel.store (used ? project.tracks[(size_t) i].inputChannel : 0, std::memory_order_relaxed);
        table[(size_t) i].armed.store (used && project.tracks[(size_t) i].armed, std::memory_order_relaxed);
    }

    // The list is cut back to the project's tracks, so a slot without a name falls back to "Ch
    // <n>" in nameOf.
    newNames.removeRange (count, slots);
    setNames (std::move (newNames));
    numTracks.store (count, std::memory_order_relaxed);
    return count;
}

void TrackTable::useDefaultTracks (int count)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::StringArray newNames;

    // Slot i records hardware input i. Slots past count keep what they held.
    for (int i = 0; i < count; ++i)
    {
        newNames.add ("Ch " + juce::String (i + 1));
        table[(size_t) i].inputChannel.store (i, std::memory_order_relaxed);
        table[(size_t) i].armed.store (false, std::memory_order_relaxed);
    }

    setNames (std::move (newNames));
    numTracks.store (count, std::memory_order_relaxed);
}

void TrackTable::setNames (juce::StringArray newNames)
{
    std::atomic_store (&names, Names (std::make_shared<const juce::StringArray> (std::move (newNames))));
}

void TrackTable::setArmed (int slot, bool shouldBeArmed)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isValidSlot (slot))
        table[(size_t) slot].armed.store (shouldBeArmed, std::memory_order_relaxed);
}

void TrackTable::mapInputs (const juce::BigInteger& active)
{
    int packed = 0;

    // For example, if inputs 0, 2 and 3 are active, they map to 0, 1 and 2, and input 1 maps to
    // -1.
    for (int k = 0; k < maxInputChannels; ++k)
        packedIndices[(size_t) k] = active[k] ? packed++ : -1;

    numActiveInputs.store (active.countNumberOfSetBits(), std::memory_order_relaxed);
}

//==============================================================================
int TrackTable::trackCount() const noexcept
{
    const int count = numTracks.load (std::memory_order_relaxed);
    // Zero project tracks means no project, so the device's active inputs count instead.
    return count > 0 ? count : numActiveInputs.load (std::memory_order_relaxed);
}

bool TrackTable::isArmed (int slot) const noexcept
{
    return isValidSlot (slot) && table[(size_t) slot].armed.load (std::memory_order_relaxed);
}

int TrackTable::armedCount() const noexcept
{
    int count = 0;

    // Only the project's slots are counted, so this is 0 without a project even if stale slots are
    // armed.
    for (int i = 0; i < projectTracks(); ++i)
        if (isArmed (i))
            ++count;

    return count;
}

int TrackTable::inputChannelOf (int slot) const noexcept
{
    return isValidSlot (slot) ? table[(size_t) slot].inputChannel.load (std::memory_order_relaxed) : 0;
}

juce::String TrackTable::nameOf (int slot) const
{
    if (! isValidSlot (slot))
        return {};

    const auto current = std::atomic_load (&names);
    const auto& name = (*current)[slot];
    // An empty name falls back to a generated one: slot 4 gets "Ch 5".
    return name.isNotEmpty() ? name : "Ch " + juce::String (slot + 1);
}

int TrackTable::packedInputOf (int slot) const noexcept
{
    // The slot is not range-checked here; the audio thread passes valid slots. An input channel
    // outside 0 to 255 gives -1.
    const int inputChannel = table[(size_t) slot].inputChannel.load (std::memory_order_relaxed);
    return inputChannel >= 0 && inputChannel < maxInputChannels ? packedIndices[(size_t) inputChannel] : -1;
}

bool TrackTable::hasInput (int slot) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return isValidSlot (slot) && packedInputOf (slot) >= 0 && ! unfedInputs[inputChannelOf (slot)];
}

int TrackTable::armedWithoutInput() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    int count = 0;

    for (int i = 0; i < projectTracks(); ++i)
        if (isArmed (i) && ! hasInput (i))
            ++count;

    return count;
}
