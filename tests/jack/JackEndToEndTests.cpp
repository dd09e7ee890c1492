// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Records from a real JACK server (a dummy backend started by the test fixture)
// with our feeder client playing the test signal into JUCE's input ports.
#include "JackRig.h"
#include "support/MessageLoop.h"
#include "support/TestFiles.h"
#include "support/TestSignal.h"
#include "ui/RecorderComponent.h"

#include <gtest/gtest.h>

TEST (JackEndToEnd, EveryFileHoldsItsChannelSampleForSampleFromTheSameFrame)
{
    TempFolder temp;
    JackRig rig;
    const auto error = rig.open();
    ASSERT_TRUE (error.isEmpty()) << error;
    auto& engine = rig.engine;

    // Tracks on channels in a scrambled order, one of them not armed.
    const std::vector<int> channels { 5, 2, 7, 0, 3, 6 };
    ProjectDef project;
    project.name = "Jack";

    for (size_t t = 0; t < channels.size(); ++t)
        project.tracks.push_back ({ "T" + juce::String ((int) t + 1), channels[t], t != 4 });

    engine.loadProject (project);
    engine.setOutputDirectory (temp.get());
    ASSERT_EQ (engine.sampleRate, 48000.0);
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 8)) << "no signal from the feeder";

    engine.startRecording();
    pump (3000);
    EXPECT_TRUE (engine.recording.load());
    engine.stopRecording();

    EXPECT_EQ (engine.totalDroppedSamples(), 0);
    const auto recorded = juce::roundToInt (engine.getRecordingSeconds() * 48000.0);
    EXPECT_GT (recorded, 48000 * 2);

    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 5);

    const auto stem = files[0].getFileNameWithoutExtension().upToLastOccurrenceOf ("_", false, false);
    int startFrame = -1;

    for (size_t t = 0; t < channels.size(); ++t)
    {
        if (t == 4)
            continue;

        const auto file = temp.get().getChildFile (stem + "_T" + juce::String ((int) t + 1) + ".wav");
        SCOPED_TRACE (file.getFileName());
        const auto wav = readWav (file);
        ASSERT_TRUE (wav.opened);
        ASSERT_EQ ((int) wav.samples.size(), recorded);

        const int first = TestSignal::frameOf (wav.samples[0]);

        if (startFrame < 0)
            startFrame = first;

        EXPECT_EQ (first, startFrame) << "files start at different frames";

        for (size_t i = 0; i < wav.samples.size(); ++i)
            ASSERT_EQ (wav.samples[i], TestSignal::value24 (channels[t], startFrame + (juce::int64) i)) << "sample " << i;
    }
}

TEST (JackEndToEnd, ADeviceChangeDuringARecordingEndsItAndTheScreenShowsItWithinATick)
{
    TempFolder temp;
    JackRig rig;
    const auto error = rig.open();
    ASSERT_TRUE (error.isEmpty()) << error;

    RecorderComponent screen (rig.deviceManager);
    screen.setSize (960, 720);
    screen.loadProject (ProjectDef::makeDefault (2));
    screen.setOutputDirectory (temp.get());
    screen.triggerRecord();
    ASSERT_TRUE (screen.engine.recording.load());
    pump (500);
    ASSERT_GT (screen.engine.getRecordingSeconds(), 0.1);

    rig.deviceManager.closeAudioDevice();
    EXPECT_FALSE (screen.engine.recording.load());

    pump (120); // one tick of the 10 Hz readout
    EXPECT_EQ (dynamic_cast<juce::Button*> (screen.findChildWithID ("recButton"))->getButtonText(), "REC");
    EXPECT_EQ (dynamic_cast<juce::Label*> (screen.findChildWithID ("transportLabel"))->getText(), "STOPPED");

    // What was recorded is complete on disk.
    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 2);
    EXPECT_GT (readWav (files[0]).samples.size(), 4800u);
}
