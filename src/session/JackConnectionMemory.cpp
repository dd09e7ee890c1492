// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackConnectionMemory.h"

void JackConnectionMemory::sawConnections (const juce::String& port, const juce::StringArray& sources, const juce::StringArray& vanished, double nowMs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! vanished.isEmpty())
        waiting[port].mergeArray (vanished);

    auto kept = sources;

    // Sources still waiting count as fed even though they are not connected now. A port fed by
    // "a:out" whose program quit keeps "a:out" remembered.
    if (const auto found = waiting.find (port); found != waiting.end())
        kept.mergeArray (found->second);

    const auto before = remembered.find (port);

    // With nothing changed, changedAtMs is not moved, so repeated reads of a quiet graph never
    // stretch a run of changes.
    if (before != remembered.end() && before->second == kept)
        return;

    // The first change after a quiet time begins a new run of changes.
    if (nowMs - changedAtMs >= settleMs)
        settled = remembered;

    // Each change pushes the run's end forward. With settleMs at 2000, changes at 0 ms and 1500 ms
    // form one run, and settled keeps the state from before the one at 0 ms.
    changedAtMs = nowMs;
    remembered[port] = kept;
}

// If the last change came less than settleMs before the end (for example 500 ms), the run is taken
// for the server removing ports, and the memory rolls back to settled. An end after a quiet time
// keeps remembered as it is.
void JackConnectionMemory::serverLost (double nowMs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (nowMs - changedAtMs < settleMs)
        remembered = settled;
}

juce::StringArray JackConnectionMemory::rememberedFor (const juce::String& port) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto found = remembered.find (port);
    return found != remembered.end() ? found->second : juce::StringArray();
}

void JackConnectionMemory::startRestoring()
{
    // Every remembered source becomes one to connect again, including those whose ports are
    // connected now.
    JUCE_ASSERT_MESSAGE_THREAD
    waiting = remembered;
}

juce::StringArray JackConnectionMemory::waitingFor (const juce::String& port) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto found = waiting.find (port);
    return found != waiting.end() ? found->second : juce::StringArray();
}

void JackConnectionMemory::restored (const juce::String& port, const juce::String& source)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (const auto found = waiting.find (port); found != waiting.end())
    {
        // When the last source is removed, the port's entry is erased, so the map never holds an
        // empty list and waitingFor gives an empty array.
        found->second.removeString (source);

        if (found->second.isEmpty())
            waiting.erase (found);
    }
}
