// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/JackConnectionMemory.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray mixer { "mixer:out_1" };
const juce::StringArray mixerAndMic { "mixer:out_1", "system:capture_1" };
} // namespace

// What fed a port is made again on a new client: a source that left the graph
// (a program quit, the server ended) is waited for; one the operator
// disconnected while it was there is not.
TEST (JackConnectionMemory, SourcesThatLeftAreWaitedForAndDisconnectedOnesForgotten)
{
    JackConnectionMemory memory;
    EXPECT_FALSE (memory.knows ("in_1"));

    memory.sawConnections ("in_1", mixerAndMic, {}, 0.0);
    memory.sawConnections ("in_2", mixer, {}, 0.0);
    EXPECT_TRUE (memory.knows ("in_1"));

    // Much later: the mixer quits (in_1), the operator pulls in_2's cable.
    memory.sawConnections ("in_1", { "system:capture_1" }, mixer, 10000.0);
    memory.sawConnections ("in_2", {}, {}, 10000.0);
    EXPECT_EQ (memory.waitingFor ("in_1"), mixer);
    EXPECT_EQ (memory.rememberedFor ("in_1"), juce::StringArray ({ "system:capture_1", "mixer:out_1" }));
    EXPECT_TRUE (memory.knows ("in_2"));
    EXPECT_TRUE (memory.rememberedFor ("in_2").isEmpty());

    // Seen again while still waiting: it stays remembered.
    memory.sawConnections ("in_1", { "system:capture_1" }, {}, 10100.0);
    EXPECT_EQ (memory.waitingFor ("in_1"), mixer);

    memory.restored ("in_1", "mixer:out_1");
    EXPECT_TRUE (memory.waitingFor ("in_1").isEmpty());

    memory.startRestoring();
    EXPECT_EQ (memory.waitingFor ("in_1"), juce::StringArray ({ "system:capture_1", "mixer:out_1" }));
    EXPECT_TRUE (memory.waitingFor ("in_2").isEmpty());
}

// A server that ends disconnects its clients' ports before the recorder hears
// of the end: changes that recent are taken back, older ones stand.
TEST (JackConnectionMemory, ChangesJustBeforeTheServersEndAreTakenBack)
{
    struct Case
    {
        double disconnectedAtMs, lostAtMs;
        juce::StringArray remembered;
    };

    for (const auto& c : { Case { 10000.0, 10050.0, mixer }, Case { 10000.0, 10000.0 + JackConnectionMemory::settleMs, {} } })
    {
        SCOPED_TRACE (c.lostAtMs);
        JackConnectionMemory memory;
        memory.sawConnections ("in_1", mixer, {}, 0.0);
        memory.sawConnections ("in_1", {}, {}, c.disconnectedAtMs);
        memory.sawConnections ("in_1", {}, {}, c.disconnectedAtMs + 10.0); // the same again changes nothing
        memory.serverLost (c.lostAtMs);
        EXPECT_EQ (memory.rememberedFor ("in_1"), c.remembered);
    }
}
