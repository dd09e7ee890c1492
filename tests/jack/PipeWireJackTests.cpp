// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Records through PipeWire's JACK library, run by tests/jack/pipewire-run.sh
// as a client of a private, headless PipeWire.
#include "JackRig.h"
#include "session/JackClientType.h"
#include "support/MessageLoop.h"
#include "support/TakeCheck.h"
#include "support/TestFiles.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace
{
void setGraph (const juce::String& key, int value)
{
    runProgram ({ "pw-metadata", "-n", "settings", "0", key, juce::String (value) });
}

/** The engine on PipeWire's one JACK device (no hardware there), `tracks`
    default tracks fed by the feeder, which counts its own frames: PipeWire's
    frame time jumps when the quantum changes. */
juce::String openWithFeeder (JackRig& rig, int tracks)
{
    JackClientType type;
    type.scanForDevices();

    if (type.getDeviceNames (true).isEmpty())
        return "no JACK server answers";

    if (auto error = rig.open (type.getDeviceNames (true)[0]); error.isNotEmpty())
        return error;

    rig.engine.loadProject (ProjectDef::makeDefault (tracks));
    ::setenv ("MOLVANE_FEEDER_COUNT", "1", 1);
    return rig.startFeeder (MOLVANE_JACK_FEEDER, tracks) ? juce::String() : "no signal from the feeder";
}
} // namespace

// 128 tracks from PipeWire's JACK, the graph's quantum changed twice during
// the take: every file equals its channel sample for sample, no gap, no block
// twice, no device stop.
TEST (PipeWireJack, ATakeOf128TracksIsBitExactAcrossQuantumChanges)
{
    TempFolder temp;
    JackRig rig;
    ASSERT_EQ (openWithFeeder (rig, 128), juce::String());
    auto& engine = rig.engine;

    auto* device = rig.deviceManager.getCurrentAudioDevice();
    const auto blockOf = [&] (int frames)
    { return pumpUntil ([&]
                        { return device->getCurrentBufferSizeSamples() == frames; }); };

    engine.startRecording ({ temp.get(), "PipeWire" });
    pump (1500);
    setGraph ("clock.force-quantum", 256);
    EXPECT_TRUE (blockOf (256));
    pump (1500);
    setGraph ("clock.force-quantum", 2048);
    EXPECT_TRUE (blockOf (2048));
    pump (1500);
    setGraph ("clock.force-quantum", 0);
    pump (500);
    engine.stopRecording();
    engine.waitUntilFinished();

    EXPECT_EQ (engine.deviceInterruptions(), 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
    juce::String problem;
    const auto samples = checkTake (temp.get(), 128, problem);
    EXPECT_GT (samples, 48000 * 4) << problem;
}

// The graph's rate changed during a take: the take ends there, as it does when
// any device comes back at another rate, and the next one records at the new
// rate.
TEST (PipeWireJack, ARateChangeEndsTheTake)
{
    TempFolder temp;
    JackRig rig;
    ASSERT_EQ (openWithFeeder (rig, 2), juce::String());
    auto& engine = rig.engine;

    engine.startRecording ({ temp.get(), "Rate" });
    pump (1000);
    setGraph ("clock.force-rate", 44100);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! engine.isRecording(); }));
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    setGraph ("clock.force-rate", 0);
}
