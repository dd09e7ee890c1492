// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <map>

/** What fed each of the recorder's JACK input ports, kept across the
    server's loss: a client made anew has ports with no connections, and the
    sources that fed them (a mixer's outputs, another program) do not
    reconnect themselves. Ports are named as their client names them
    ("in_3"), sources in full ("system:capture_3").

    Message thread only. Outlives the devices (their type holds it).
*/
class JackConnectionMemory final
{
public:
    /** A server that ends takes its clients' ports away one by one, and the
        recorder hears of those disconnections before it hears of the end:
        the connections are kept as they were before changes this recent. */
    static constexpr double settleMs = 2000.0;

    JackConnectionMemory() = default;

    /** What feeds `port` now, read after a change of the graph, and which
        of the sources remembered for it are gone from the graph (a program
        that quit, a server ending): those are restored when they return.
        Sources still to be restored stay remembered: they were not let go;
        one disconnected while it is there is forgotten. */
    void sawConnections (const juce::String& port, const juce::StringArray& sources, const juce::StringArray& vanished, double nowMs);

    /** The server ended at `nowMs`: changes seen within settleMs before are
        taken for its closing, not for patching. */
    void serverLost (double nowMs);

    /** The sources remembered for `port`. */
    juce::StringArray rememberedFor (const juce::String& port) const;

    /** A new client: every source remembered is to be connected again,
        each once its port exists. */
    void startRestoring();

    /** True once the port's connections have been seen: a port never seen
        gets the hardware's input of its number, one seen unconnected is
        left alone. */
    bool knows (const juce::String& port) const { return remembered.count (port) > 0; }

    /** The sources of `port` still to connect. */
    juce::StringArray waitingFor (const juce::String& port) const;

    /** One of them is connected again. */
    void restored (const juce::String& port, const juce::String& source);

private:
    using Connections = std::map<juce::String, juce::StringArray>;

    Connections remembered, waiting;
    Connections settled; // remembered as it was before the latest run of changes
    double changedAtMs = -settleMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackConnectionMemory)
};
