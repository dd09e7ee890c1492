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
void forceQuantum (int frames)
{
    runProgram ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", juce::String (frames) });
}
} // namespace

// 128 tracks from PipeWire's JACK, the graph's quantum changed twice during
// the take: every file equals its channel sample for sample, no gap, no block
// twice, no device stop.
TEST (PipeWireJack, ATakeOf128TracksIsBitExactAcrossQuantumChanges)
{
    JackClientType type;
    type.scanForDevices();
    ASSERT_FALSE (type.getDeviceNames (true).isEmpty()) << "no JACK server answers";

    TempFolder temp;
    JackRig rig;
    const auto error = rig.open (type.getDeviceNames (true)[0]);
    ASSERT_TRUE (error.isEmpty()) << error;
    auto& engine = rig.engine;
    engine.loadProject (ProjectDef::makeDefault (128));

    // PipeWire's frame time jumps at a quantum change: the feeder counts its own.
    ::setenv ("MOLVANE_FEEDER_COUNT", "1", 1);
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 128)) << "no signal from the feeder";

    auto* device = rig.deviceManager.getCurrentAudioDevice();
    const auto blockOf = [&] (int frames)
    { return pumpUntil ([&]
                        { return device->getCurrentBufferSizeSamples() == frames; }); };

    engine.startRecording ({ temp.get(), "PipeWire" });
    pump (1500);
    forceQuantum (256);
    EXPECT_TRUE (blockOf (256));
    pump (1500);
    forceQuantum (2048);
    EXPECT_TRUE (blockOf (2048));
    pump (1500);
    forceQuantum (0);
    pump (500);
    engine.stopRecording();
    engine.waitUntilFinished();

    EXPECT_EQ (engine.deviceInterruptions(), 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
    juce::String problem;
    const auto samples = checkTake (temp.get(), 128, problem);
    EXPECT_GT (samples, 48000 * 4) << problem;
}
