// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Records from a real JACK server (a dummy backend started by the test fixture)
// with our feeder client playing the test signal into JUCE's input ports.
#include "JackRig.h"
#include "support/MessageLoop.h"
#include "support/TakeCheck.h"
#include "support/TakeSteps.h"
#include "support/TestFiles.h"
#include "support/TestSignal.h"
#include "ui/RecorderComponent.h"

#include <unistd.h>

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
    ASSERT_EQ (engine.getSampleRate(), 48000.0);
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 8)) << "no signal from the feeder";

    engine.startRecording ({ temp.get(), project.name });
    pump (3000);
    EXPECT_TRUE (engine.isRecording());
    engine.stopRecording();
    engine.waitUntilFinished();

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

namespace
{
/** Notes how often the session said its transport changed, and whether every
    time on the message thread. */
struct TransportWatch final : RecorderSession::Listener
{
    void transportChanged() override
    {
        ++changes;
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    int changes = 0;
    bool allOnMessageThread = true;
};

/** A session and its screen on the JACK device of the server that
    JACK_DEFAULT_SERVER names. */
struct JackSession
{
    JackRig rig;
    const juce::String error { rig.open() };
    RecorderSession session { rig.deviceManager };
    RecorderComponent screen { session };
};

/** A JACK server of the test's own, made the default for JACK clients of this
    process while it lives, and stopped (SIGTERM) at the end at the latest. */
struct PrivateServer
{
    explicit PrivateServer (const juce::String& serverName) : name (serverName)
    {
        started = runProgram ({ script, "start", name }).trim().isEmpty();
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    }

    ~PrivateServer()
    {
        ::setenv ("JACK_DEFAULT_SERVER", previous.toRawUTF8(), 1);
        stop();
    }

    void stop() const { runProgram ({ script, "stop", name }); }

    const juce::String script { MOLVANE_JACK_SERVER_SCRIPT };
    const juce::String name;
    const juce::String previous { juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}) };
    bool started = false;
};

juce::String childText (juce::Component& parent, const juce::String& id)
{
    if (auto* button = dynamic_cast<juce::Button*> (parent.findChildWithID (id)))
        return button->getButtonText();

    return dynamic_cast<juce::Label*> (parent.findChildWithID (id))->getText();
}
} // namespace

TEST (JackEndToEnd, ADeviceChangeDuringARecordingEndsItAndTheScreenShowsItWithinATick)
{
    TempFolder temp;
    JackSession jack;
    ASSERT_TRUE (jack.error.isEmpty()) << jack.error;
    auto& [rig, error, session, screen] = jack;
    screen.setSize (960, 720);
    session.loadProject (ProjectDef::makeDefault (2));
    session.setOutputDirectory (temp.get());
    session.startTake();
    ASSERT_TRUE (session.isRecording());
    pump (500);
    ASSERT_GT (session.getEngine().getRecordingSeconds(), 0.1);

    rig.deviceManager.closeAudioDevice();
    EXPECT_FALSE (session.isRecording());
    session.getEngine().waitUntilFinished();

    pump (120); // one tick of the 10 Hz readout
    EXPECT_EQ (childText (screen, "recButton"), "REC");
    EXPECT_EQ (childText (screen, "transportLabel"), "STOPPED");

    // What was recorded is complete on disk.
    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 2);
    EXPECT_GT (readWav (files[0]).samples.size(), 4800u);
}

// JACK tells of its server's end on its own thread; the take must still end on
// the message thread, with every file complete, valid and aligned.
TEST (JackEndToEnd, TheServerGoingAwayMidTakeEndsItOnTheMessageThreadWithCompleteFiles)
{
    TempFolder temp;
    {
        PrivateServer server ("molvane-gone");
        ASSERT_TRUE (server.started);
        JackSession jack;
        ASSERT_TRUE (jack.error.isEmpty()) << jack.error;
        auto& [rig, error, session, screen] = jack;
        TransportWatch watch;
        session.addListener (&watch);
        session.loadProject (ProjectDef::makeDefault (4));
        session.setOutputDirectory (temp.get());
        ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 4)) << "no signal from the feeder";

        session.startTake();
        pump (1500);
        ASSERT_TRUE (session.isRecording());

        server.stop();
        EXPECT_TRUE (pumpUntil ([&]
                                { return ! session.isRecording(); }));
        pump (150);
        EXPECT_EQ (watch.changes, 2); // the start and the end
        EXPECT_TRUE (watch.allOnMessageThread);
        EXPECT_EQ (childText (screen, "recButton"), "REC");
        EXPECT_EQ (childText (screen, "transportLabel"), "STOPPED");
        EXPECT_EQ (session.getEngine().totalDroppedSamples(), 0);
        session.removeListener (&watch);
    }

    juce::String problem;
    const auto samples = checkTake (temp.get(), 4, problem);
    EXPECT_GT (samples, 48000) << problem;

    for (const auto& f : temp.wavFiles())
        EXPECT_EQ (runProgram ({ "soxi", "-s", f.getFullPathName() }).trim(), juce::String (samples)) << f.getFileName();
}

// JACK's inputs are active only while connected, and JUCE hands the callback
// the active ones packed: an unconnected input in the middle must not move the
// tracks after it onto other inputs.
TEST (JackEndToEnd, ATrackRecordsItsOwnInputWhateverElseIsConnected)
{
    TempFolder temp;
    JackSession jack;
    ASSERT_TRUE (jack.error.isEmpty()) << jack.error;
    auto& [rig, error, session, screen] = jack;
    auto& engine = session.getEngine();
    session.loadProject (ProjectDef::makeDefault (4)); // tracks 1-4 on inputs 1-4, armed
    session.setOutputDirectory (temp.get());
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 4, "2")) << "no signal from the feeder";

    // JUCE connects its inputs to the server's capture ports when it opens the
    // device; with that one gone too, input 2 is not connected at all.
    runProgram ({ "jack_disconnect", "system:capture_2", "JUCEJack:in_2" });
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! engine.hasInput (1); }));
    EXPECT_TRUE (engine.hasInput (0) && engine.hasInput (2) && engine.hasInput (3));
    EXPECT_EQ (engine.armedTracksWithoutInput(), 1);

    session.startTake();
    pump (2000);
    finishTake (session);

    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 4);
    const auto stem = files[0].getFileNameWithoutExtension().upToLastOccurrenceOf ("_Track", false, false);
    const auto first = readWav (temp.get().getChildFile (stem + "_Track_01.wav"));
    ASSERT_GT (first.samples.size(), 48000u);
    const auto startFrame = TestSignal::frameOf (first.samples[0]);

    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE (t + 1);
        const auto wav = readWav (temp.get().getChildFile (stem + "_Track_0" + juce::String (t + 1) + ".wav"));
        ASSERT_EQ (wav.samples.size(), first.samples.size());

        for (size_t i = 0; i < wav.samples.size(); ++i)
            ASSERT_EQ (wav.samples[i], t == 1 ? 0 : TestSignal::value24 (t, startFrame + (juce::int64) i)) << "sample " << i;
    }
}
