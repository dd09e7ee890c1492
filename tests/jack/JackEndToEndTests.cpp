// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Records from a real JACK server (a dummy backend started by the test fixture)
// with our feeder client playing the test signal into JUCE's input ports.
#include "engine/RecorderEngine.h"
#include "support/TestFiles.h"
#include "support/TestSignal.h"

#include <gtest/gtest.h>

namespace
{
    void pumpMessages (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
} // namespace

class JackEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        // Open the JACK device once: opening another device first and closing it
        // can leave a synchronous server waiting for the closed client.
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioInputDeviceName", "system");
        setup.setAttribute ("audioOutputDeviceName", "");
        const auto error = deviceManager.initialise (128, 0, &setup, false);
        ASSERT_TRUE (error.isEmpty()) << error;

        auto* device = deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (device->getTypeName(), "JACK");
        deviceManager.addAudioCallback (&engine);
    }

    void TearDown() override
    {
        if (feeder != nullptr)
        {
            feeder->kill();
            feeder->waitForProcessToFinish (5000);
        }

        deviceManager.removeAudioCallback (&engine);
        deviceManager.closeAudioDevice();
    }

    // Starts the feeder and waits until every connection is made.
    bool startFeeder (int channels)
    {
        feeder = std::make_unique<juce::ChildProcess>();

        if (! feeder->start (juce::StringArray { MOLVANE_JACK_FEEDER, juce::String (channels), "JUCEJack:in_" }))
            return false;

        char text[16] = {};
        const auto n = feeder->readProcessOutput (text, 5); // blocks until "ready" or exit
        pumpMessages (300);
        return n == 5 && juce::String (text, 5) == "ready";
    }

    juce::AudioDeviceManager deviceManager;
    RecorderEngine engine;
    std::unique_ptr<juce::ChildProcess> feeder;
    TempFolder temp;
};

TEST_F (JackEndToEnd, EveryFileHoldsItsChannelSampleForSampleFromTheSameFrame)
{
    // Tracks on channels in a scrambled order, one of them not armed.
    const std::vector<int> channels { 5, 2, 7, 0, 3, 6 };
    ProjectDef project;
    project.name = "Jack";

    for (size_t t = 0; t < channels.size(); ++t)
        project.tracks.push_back ({ "T" + juce::String ((int) t + 1), channels[t], t != 4 });

    engine.loadProject (project);
    engine.setOutputDirectory (temp.get());
    ASSERT_EQ (engine.sampleRate, 48000.0);
    ASSERT_TRUE (startFeeder (8));

    // The signal has reached the engine before the take starts.
    for (int tries = 0; tries < 50 && engine.getPPMLevel (0) == 0.0f; ++tries)
        pumpMessages (100);

    auto* device = deviceManager.getCurrentAudioDevice();
    ASSERT_GT (engine.getPPMLevel (0), 0.0f) << "no signal from " << device->getName();

    engine.startRecording();
    pumpMessages (3000);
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

        const int first = TestSignal::frameLow16Of (wav.samples[0]);

        if (startFrame < 0)
            startFrame = first;

        EXPECT_EQ (first, startFrame) << "files start at different frames";

        for (size_t i = 0; i < wav.samples.size(); ++i)
            ASSERT_EQ (wav.samples[i], TestSignal::value24 (channels[t], startFrame + (juce::int64) i)) << "sample " << i;
    }
}
