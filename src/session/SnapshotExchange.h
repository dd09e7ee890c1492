// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Hands the newest of a series of values from one writer thread to any
    number of reader threads without a lock on either side. The value lives in
    one of a few slots; a reader pins the current slot while it reads, and the
    writer fills only slots that are neither current nor pinned.

    Order: a reader counts a pin on the slot it saw as current, then checks
    that it is still current (else it lets go and looks again); the writer
    publishes a slot, then later sees its pin count before filling it again.
    Both sides use sequentially consistent operations, so either the writer
    sees the pin or the reader sees that its slot is no longer current: a
    pinned slot is never written.

    Threads: publish on one thread at a time (the session's message thread);
    read on any thread.
*/
template <typename Value, int numSlots = 8>
class SnapshotExchange final
{
public:
    /** The value a reader holds; the slot is not written again until it goes. */
    class Pinned final
    {
    public:
        Pinned (Pinned&& other) noexcept : exchange (std::exchange (other.exchange, nullptr)), slot (other.slot) {}
        ~Pinned()
        {
            if (exchange != nullptr)
                exchange->pins[(size_t) slot].fetch_sub (1);
        }

        const Value& operator*() const noexcept { return exchange->slots[(size_t) slot]; }
        const Value* operator->() const noexcept { return &exchange->slots[(size_t) slot]; }

    private:
        friend class SnapshotExchange;
        Pinned (const SnapshotExchange& e, int s) : exchange (&e), slot (s) {}

        const SnapshotExchange* exchange;
        int slot;

        JUCE_DECLARE_NON_COPYABLE (Pinned)
    };

    SnapshotExchange() = default;

    /** Makes `value` the current one. False, and the readers keep the last,
        when every other slot is pinned by a reader that holds on. */
    bool publish (Value value)
    {
        const int shown = current.load();

        for (int slot = 0; slot < numSlots; ++slot)
        {
            if (slot == shown || pins[(size_t) slot].load() != 0)
                continue;

            slots[(size_t) slot] = std::move (value);
            current.store (slot);
            return true;
        }

        return false;
    }

    /** The current value, held until the result goes; any thread, never waits. */
    Pinned read() const
    {
        for (;;)
        {
            const int slot = current.load();
            pins[(size_t) slot].fetch_add (1);

            if (current.load() == slot)
                return { *this, slot };

            pins[(size_t) slot].fetch_sub (1);
        }
    }

private:
    std::array<Value, (size_t) numSlots> slots {}; // a slot is written by the writer only while not current and not pinned
    mutable std::array<std::atomic<int>, (size_t) numSlots> pins {}; // readers add and remove, the writer looks
    std::atomic<int> current { 0 }; // written by the writer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotExchange)
};
