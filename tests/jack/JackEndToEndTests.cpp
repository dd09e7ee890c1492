// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Records from a real JACK server (a dummy backend started by the test fixture)
// with our feeder client playing the test signal into JUCE's input ports.
#include "JackRig.h"
#include "session/DeviceChoice.h"
#include "session/InputSurvey.h"
#include "session/JackClientDevice.h"
#include "support/MessageLoop.h"
#include "support/TakeCheck.h"
#include "support/TakeSteps.h"
#include "support/TestFiles.h"
#include "support/TestSignal.h"
#include "ui/ProjectEditorComponent.h"
#include "ui/RecorderComponent.h"

#include <thread>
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

    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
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

/** A JACK server of the test's own, made the default for JACK clients of this
    process while it lives, and stopped (SIGTERM) at the end at the latest. */
struct PrivateServer
{
    explicit PrivateServer (const juce::String& serverName) : name (serverName)
    {
        started = start();
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    }

    bool start() const { return runProgram ({ script, "start", name }).trim().isEmpty(); }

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

// A button's text, a label's, the state block's word, the first condition.
juce::String childText (juce::Component& parent, const juce::String& id)
{
    auto* found = parent.findChildWithID (id);

    if (auto* button = dynamic_cast<juce::Button*> (found))
        return button->getButtonText();

    if (auto* state = dynamic_cast<TakeStateView*> (found))
        return state->word();

    if (auto* conditions = dynamic_cast<ConditionsView*> (found))
        return conditions->conditions().front().first;

    return dynamic_cast<juce::Label*> (parent.findChildWithID (id))->getText();
}
} // namespace

namespace
{
/** `count` armed tracks on inputs 2, 3 ... : channel 0 of the test signal has
    zeros of its own, which runsOf would take for silence. */
ProjectDef tracksFromInputTwo (int count)
{
    auto project = ProjectDef::makeDefault (count);

    for (int t = 0; t < count; ++t)
        project.tracks[(size_t) t].inputChannel = t + 1;

    return project;
}

/** A run of a track's file: the track's signal with consecutive frames, or zeros. */
struct Run
{
    bool signal;
    juce::int64 start, length;
};

/** The file's samples as runs; -1 in `brokenAt` where a sample is neither zero
    nor the channel's next frame. Channel 0 is never used here: it has zeros of its own. */
std::vector<Run> runsOf (const std::vector<int>& samples, int channel, juce::int64& brokenAt)
{
    std::vector<Run> runs;
    brokenAt = -1;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const bool signal = samples[i] != 0;
        const bool continues = ! runs.empty() && runs.back().signal == signal
                               && (! signal || samples[i] == TestSignal::value24 (channel, TestSignal::frameOf (samples[i - 1]) + 1));

        if (signal && samples[i] != TestSignal::value24 (channel, TestSignal::frameOf (samples[i])) && brokenAt < 0)
            brokenAt = (juce::int64) i;

        if (continues)
            ++runs.back().length;
        else
            runs.push_back ({ signal, (juce::int64) i, 1 });
    }

    return runs;
}

/** Checks a take of tracks on inputs 2..(tracks + 1) that lost its device once:
    every file holds its channel's signal, then silence, then its signal again,
    at the same positions in every track, at least `silence` samples of it, and
    the files last as long as the take did by the clock. */
void expectOneTakeAcrossTheLoss (const juce::File& folder, int tracks, juce::int64 silence, double seconds)
{
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), tracks);
    juce::Array<juce::File> sorted (files);
    sorted.sort();
    std::vector<Run> first;

    for (int t = 0; t < tracks; ++t)
    {
        SCOPED_TRACE (sorted[t].getFileName());
        const auto wav = readWav (sorted[t]);
        juce::int64 brokenAt = -1;
        const auto runs = runsOf (wav.samples, t + 1, brokenAt);
        EXPECT_EQ (brokenAt, -1);
        ASSERT_EQ (runs.size(), 3u);
        EXPECT_TRUE (runs[0].signal && ! runs[1].signal && runs[2].signal);
        EXPECT_GE (runs[1].length, silence);
        EXPECT_NEAR ((double) wav.samples.size() / 48000.0, seconds, 0.25);

        if (t == 0)
            first = runs;

        for (size_t r = 0; r < runs.size(); ++r)
            EXPECT_TRUE (runs[r].start == first[r].start && runs[r].length == first[r].length) << "run " << r << " is not aligned";
    }
}

/** The silence the take's log says was put in place. */
juce::int64 silenceInTheLog (const juce::File& folder)
{
    const auto logs = folder.findChildFiles (juce::File::findFiles, false, "*.log");
    const auto text = logs.size() == 1 ? settledText (logs[0]) : juce::String();
    return text.fromFirstOccurrenceOf ("audio again: ", false, false).getLargeIntValue();
}
} // namespace

// The device closed in the middle of a take (another device chosen): the take
// stays open, the screen says so within a tick, the session opens the device
// again, its ports are fed again by what fed them, and the files go on with
// the time between as silence in place.
TEST (JackEndToEnd, ADeviceClosedDuringATakeLeavesItOpenUntilTheDeviceIsBack)
{
    TempFolder temp;
    JackSession jack;
    ASSERT_TRUE (jack.error.isEmpty()) << jack.error;
    auto& [rig, error, session, screen] = jack;
    screen.setSize (960, 720);
    session.loadProject (tracksFromInputTwo (2));
    session.setOutputDirectory (temp.get());
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 3)) << "no signal from the feeder";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    session.execute (RecorderCommand::start (screenSource));
    pump (1000);

    rig.deviceManager.closeAudioDevice();
    EXPECT_TRUE (session.isRecording());
    EXPECT_TRUE (session.isDeviceLost());

    // The device opened again connects its ports to what fed them.
    ASSERT_TRUE (pumpUntil ([&]
                            { return session.getEngine().isDeviceRunning() && session.getEngine().getPPMLevel (0) > 0.0f; },
                            3000));
    pump (1000);
    EXPECT_EQ (childText (screen, "stateView"), "REC");
    EXPECT_EQ (childText (screen, "conditionsView"), "INTERRUPTED 1");
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    finishTake (session);
    pump (200);

    EXPECT_EQ (session.getEngine().figuresOf (DestinationRole::output).droppedSamples, 0);
    const auto silence = silenceInTheLog (temp.get());
    EXPECT_GT (silence, 0);
    EXPECT_EQ (silence % 512, 0);
    expectOneTakeAcrossTheLoss (temp.get(), 2, silence, seconds);
}

// JACK tells of its server's end on its own thread; the take stays open, the
// session is told on the message thread, and when the server is back the take
// goes on in the same files, aligned, fed by the connections from before,
// which the recorder makes again once their source is back.
TEST (JackEndToEnd, TheServerGoingAwayAndComingBackMidTakeLeavesOneAlignedTake)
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
        session.loadProject (tracksFromInputTwo (4));
        session.setOutputDirectory (temp.get());
        ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 5, {}, "molvane_source")) << "no signal from the feeder";

        const auto started = juce::Time::getMillisecondCounterHiRes();
        session.execute (RecorderCommand::start (screenSource));
        pump (1500);

        server.stop();
        EXPECT_TRUE (pumpUntil ([&]
                                { return session.isDeviceLost() && watch.changes == 2; }));
        EXPECT_TRUE (session.isRecording());
        pump (1000);
        EXPECT_EQ (childText (screen, "stateView"), "REC: DEVICE LOST");
        EXPECT_EQ (childText (screen, "conditionsView"), "DEVICE LOST");

        ASSERT_TRUE (server.start());
        ASSERT_TRUE (pumpUntil ([&]
                                { return session.getEngine().isDeviceRunning(); },
                                5000));
        // The same source again, connecting nothing: the recorder connects it.
        ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 5, {}, "molvane_source", false)) << "no signal after the server came back";
        pump (1500);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        finishTake (session);
        pump (200);

        EXPECT_TRUE (watch.allOnMessageThread);
        EXPECT_EQ (session.getEngine().deviceInterruptions(), 1);
        EXPECT_EQ (session.getEngine().figuresOf (DestinationRole::output).droppedSamples, 0);
        session.removeListener (&watch);

        const auto silence = silenceInTheLog (temp.get());
        EXPECT_GT (silence, 48000); // the second without a server at least
        expectOneTakeAcrossTheLoss (temp.get(), 4, silence, seconds);
    }
}

// An unconnected input in the middle is silence on its own track, NO INPUT on
// the screen, and moves no other track onto another input. Each port is
// named after its track.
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

    // Patchbays show each port with the name of the track on it.
    EXPECT_TRUE (pumpUntil ([]
                            { return runProgram ({ "jack_lsp", "-A", "Molvane:in_3" }).contains ("Track 03"); }))
        << runProgram ({ "jack_lsp", "-A", "Molvane:in_3" });

    // The device connects its inputs to the server's capture ports when it
    // first opens; with that one gone too, input 2 is not connected at all.
    runProgram ({ "jack_disconnect", "system:capture_2", "Molvane:in_2" });
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! engine.hasInput (1); }));
    EXPECT_TRUE (engine.hasInput (0) && engine.hasInput (2) && engine.hasInput (3));
    EXPECT_EQ (engine.armedTracksWithoutInput(), 1);

    session.execute (RecorderCommand::start (screenSource));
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

namespace
{
/** The ports connected to one of the recorder's, as jack_lsp lists them. */
juce::StringArray sourcesOf (const juce::String& port)
{
    juce::StringArray sources;
    juce::String listed;

    for (const auto& line : juce::StringArray::fromLines (runProgram ({ "jack_lsp", "-c", port })))
    {
        if (! line.startsWithChar (' ') && ! line.startsWithChar ('\t'))
            listed = line.trim();
        else if (listed == port)
            sources.add (line.trim());
    }

    return sources;
}
} // namespace

// Patching while recording changes nothing in the running device: the input
// taken away records silence until it is connected again, NO INPUT meanwhile;
// a second source, or a port patched into a spare input, costs no track a
// sample, even while the message thread is busy; no device stop, no
// interruption.
TEST (JackEndToEnd, RepatchingDuringATakeLeavesEveryOtherTrackSampleContinuous)
{
    TempFolder temp;
    JackSession jack;
    ASSERT_TRUE (jack.error.isEmpty()) << jack.error;
    auto& [rig, error, session, screen] = jack;
    session.loadProject (tracksFromInputTwo (3));
    session.setOutputDirectory (temp.get());
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 4)) << "no signal from the feeder";

    // What feeds input 3 (track 2): the server's capture port and our feeder.
    const auto sources = sourcesOf ("Molvane:in_3");
    ASSERT_EQ (sources.size(), 2) << sources.joinIntoString (", ");
    const auto feeder = sources[1].upToFirstOccurrenceOf (":", false, false);

    session.execute (RecorderCommand::start (screenSource));
    pump (1000);

    for (const auto& source : sources)
        runProgram ({ "jack_disconnect", source, "Molvane:in_3" });

    EXPECT_TRUE (pumpUntil ([&]
                            { return ! session.getEngine().hasInput (1) && childText (screen, "conditionsView") == "NO INPUT 2"; }));
    pump (1000);

    for (const auto& source : sources)
        runProgram ({ "jack_connect", source, "Molvane:in_3" });

    EXPECT_TRUE (pumpUntil ([&]
                            { return session.getEngine().hasInput (1); }));

    // A silent second source on input 4 and a port on a spare input, patched
    // while the message thread sleeps.
    std::thread patcher ([&feeder]
                         {
                             runProgram ({ "jack_connect", "system:capture_9", "Molvane:in_4" });
                             runProgram ({ "jack_connect", feeder + ":out_1", "Molvane:in_20" }); });
    juce::Thread::sleep (1500);
    patcher.join();
    pump (1000);
    EXPECT_TRUE (sourcesOf ("Molvane:in_20").contains (feeder + ":out_1"));
    EXPECT_TRUE (session.isRecording());
    EXPECT_EQ (session.getEngine().deviceInterruptions(), 0);
    finishTake (session);

    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 3);
    juce::Array<juce::File> sorted (files);
    sorted.sort();
    const auto length = readWav (sorted[0]).samples.size();

    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE (sorted[t].getFileName());
        const auto wav = readWav (sorted[t]);
        EXPECT_EQ (wav.samples.size(), length);
        juce::int64 brokenAt = -1;
        const auto runs = runsOf (wav.samples, t + 1, brokenAt);
        EXPECT_EQ (brokenAt, -1);

        if (t == 1)
        {
            ASSERT_EQ (runs.size(), 3u);
            EXPECT_GT (runs[1].length, 24000);
        }
        else
        {
            EXPECT_EQ (runs.size(), 1u);
        }
    }

    const auto logs = temp.get().findChildFiles (juce::File::findFiles, false, "*.log");
    ASSERT_EQ (logs.size(), 1);
    EXPECT_FALSE (settledText (logs[0]).contains ("the audio device stopped"));
}

// The editor under JACK offers the recorder's input ports, each named with
// what feeds it, and follows the patching; a light shows which inputs hear a
// signal.
TEST (JackEndToEnd, TheEditorNamesWhatFeedsEachInputAndLightsTheOnesThatHearASignal)
{
    JackRig rig;
    ASSERT_EQ (rig.open(), juce::String());
    InputSurvey survey (rig.deviceManager);
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, 4, "3")) << "no signal from the feeder";
    const int deviceInputs = rig.deviceManager.getCurrentAudioDevice()->getInputChannelNames().size();
    ASSERT_EQ (deviceInputs, JackClientDevice::maxInputs);

    ProjectEditorComponent editor;
    editor.setSize (960, 720);
    const auto project = ProjectDef::makeDefault (4);
    editor.setProject (project);
    editor.setInputSurvey (&survey);
    const auto text = [&editor] (int row)
    { return editor.getRow (row).channelBox.getText(); };
    ASSERT_TRUE (pumpUntil ([&]
                            { return text (0).contains (" <- ") && editor.getRow (0).inputLight.isLit(); }))
        << text (0);

    const auto feeder = text (0).fromFirstOccurrenceOf (", ", false, false).upToFirstOccurrenceOf (":", false, false);
    EXPECT_TRUE (feeder.startsWith ("molvane_feeder_")) << text (0);
    EXPECT_EQ (text (0), "Ch 1  in_1 <- system:capture_1, " + feeder + ":out_1");
    EXPECT_EQ (text (1), "Ch 2  in_2 <- system:capture_2, " + feeder + ":out_2");
    EXPECT_EQ (text (2), "Ch 3  in_3 <- system:capture_3 (dummy_pcm:dummy:out3)");
    EXPECT_EQ (editor.getRow (0).channelBox.getNumItems(), deviceInputs);
    EXPECT_EQ (editor.getProject(), project);
    EXPECT_TRUE (editor.getRow (1).inputLight.isLit());
    EXPECT_FALSE (editor.getRow (2).inputLight.isLit()); // the dummy's capture port is silent

    // A second source on input 3: named, and heard.
    EXPECT_EQ (runProgram ({ "jack_connect", feeder + ":out_2", "Molvane:in_3" }).trim(), "");
    EXPECT_TRUE (pumpUntil ([&]
                            { return text (2) == "Ch 3  in_3 <- system:capture_3, " + feeder + ":out_2" && editor.getRow (2).inputLight.isLit(); }))
        << text (2);
    editor.setInputSurvey (nullptr);
}

// At start the recorder's JACK client is opened when nothing was chosen (its
// type listed first, JUCE's own JACK device not at all), and what was chosen
// when it opens; a choice that does not open falls back to the first device
// there is.
TEST (JackEndToEnd, AtStartTheChosenDeviceElseTheJackServersIsOpened)
{
    const auto opened = [] (const juce::String& kept)
    {
        RecorderDeviceManager manager;
        const auto error = DeviceChoice::open (manager, RecorderEngine::maxTracks, kept);
        juce::StringArray types;

        for (auto* type : manager.getAvailableDeviceTypes())
            types.add (type->getTypeName());

        EXPECT_EQ (types.indexOf ("JACK"), 0);
        EXPECT_EQ (types.indexOf ("JACK", false, 1), -1);
        auto* device = manager.getCurrentAudioDevice();
        const auto what = error + (device != nullptr ? device->getTypeName() + " " + device->getName() + " " + juce::String (device->getActiveInputChannels().countNumberOfSetBits()) : juce::String ("none"));
        manager.closeAudioDevice();
        return what;
    };

    const auto inputs = juce::String (RecorderEngine::maxTracks);
    EXPECT_EQ (opened ({}), "JACK system " + inputs);
    EXPECT_EQ (opened ("<DEVICESETUP deviceType=\"JACK\" audioInputDeviceName=\"system\" audioOutputDeviceName=\"\" audioDeviceInChans=\"11\"/>"), "JACK system 2");
    EXPECT_EQ (opened ("<DEVICESETUP deviceType=\"ALSA\" audioInputDeviceName=\"hw:9\" audioOutputDeviceName=\"\"/>"), "JACK system " + inputs);
    EXPECT_EQ (opened ("not a setup"), "JACK system " + inputs);
}
