// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The session on its own, with no screen: the start policy, the take settings
// and what its listeners are told.
#include "remote/PhoneStatus.h"
#include "session/InputSurvey.h"
#include "session/PhonePin.h"
#include "session/RecorderSession.h"
#include "session/TakeRecovery.h"
#include "session/TakeTextFile.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/HangingDisk.h"
#include "support/MessageLoop.h"
#include "support/SmallDisk.h"
#include "support/TakeCheck.h"
#include "support/TakeSteps.h"
#include "support/TempSettings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include <unistd.h>

namespace
{
/** Everything a session tells, in order, as text. */
struct Told final : RecorderSession::Listener
{
    void transportChanged() override { events.add ("transport"); }
    void takeWritten() override { events.add ("written"); }
    void startAnswered (const StartAnswer& answer) override { events.add ("answer: " + answer.reason); }
    void armingChanged() override { events.add ("arming"); }
    void tracksChanged() override { events.add ("tracks"); }
    void takeSettingsChanged() override { events.add ("settings"); }
    void remoteSettingsChanged() override { events.add ("remote"); }

    juce::StringArray events;
};

/** A session on a device manager without a device, its engine started by hand
    at a rate with as many inputs as tracks. */
struct SessionRig
{
    SessionRig (double rate, int tracks, int armed)
        : device (rate, 512, juce::jmax (1, tracks))
    {
        session.getEngine().audioDeviceAboutToStart (&device);
        auto project = ProjectDef::makeDefault (tracks);

        for (int i = armed; i < tracks; ++i)
            project.tracks[(size_t) i].armed = false;

        session.loadProject (project);
        session.addListener (&told);
    }

    ~SessionRig() { session.removeListener (&told); }

    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    FakeAudioDevice device;
    Told told;
};

const juce::String refusal ("Not enough free disk space for 10 minutes of recording.");
const juce::String warning ("Free disk space is below the estimate for 8 hours. Recording will start, but keep an eye on the disk warning.");

/** A session of two tracks recording into a temporary folder, its mirror on a
    file system that can stop answering (FUSE: needs root). */
struct HungMirrorRig
{
    HungMirrorRig()
    {
        rig->session.setOutputDirectory (temp.get());
        mirrorSet = disk.mounted && rig->session.setMirrorDirectory (disk.get());
    }

    /** Starts a take and feeds it a second of audio; false if it did not start. */
    bool startWithASecond()
    {
        if (! rig->session.execute (RecorderCommand::start (screenSource)).succeeded())
            return false;

        feeder.feed (48000);
        return true;
    }

    HangingDisk disk;
    TempFolder temp;
    std::unique_ptr<SessionRig> rig = std::make_unique<SessionRig> (48000.0, 2, 2);
    EngineFeeder feeder { rig->session.getEngine(), 2, 512 };
    bool mirrorSet = false;
};

/** How many milliseconds `step` took. Should it wait on the hung mirror, the
    mirror answers after 8 s, so that a failing test ends. */
template <typename Step>
double timedWithRescue (HangingDisk& disk, Step&& step)
{
    std::atomic<bool> done { false };
    std::thread rescue ([&]
                        {
                            for (int waited = 0; waited < 8000; waited += 10)
                            {
                                if (done.load())
                                    return;

                                juce::Thread::sleep (10);
                            }

                            disk.answer(); });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    step();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    done.store (true);
    rescue.join();
    return took;
}
} // namespace

TEST (RecorderSession, StartPolicyRefusesWarnsOrStartsByTimeLeftOnTheVolume)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    using Outcome = CommandOutcome::Result;

    // A take needs armed tracks x rate x 3 bytes a second: refused below 10
    // minutes of that, warned below 8 hours. The split changes nothing.
    struct Case
    {
        const char* volume;
        int tracks, armed;
        double rate;
        int split;
        Outcome outcome;
    };

    const Case cases[] = {
        { "150m", 2, 2, 48000.0, 0, Outcome::refused }, // 546 s
        { "150m", 1, 1, 44100.0, 60, Outcome::warned }, // 1189 s
        { "150m", 8, 0, 96000.0, 0, Outcome::done }, // nothing armed: no check
        { "1g", 2, 2, 48000.0, 90, Outcome::warned }, // 3728 s
        { "1g", 8, 8, 96000.0, 0, Outcome::refused }, // 466 s
        { "1g", 4, 1, 48000.0, 0, Outcome::warned }, // only the armed count: 7456 s
        { "9g", 2, 2, 48000.0, 120, Outcome::done }, // 33554 s
        { "9g", 2, 2, 192000.0, 0, Outcome::warned }, // 8389 s
        { "9g", 128, 128, 192000.0, 60, Outcome::refused }, // 131 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.volume) + ", " + juce::String (c.armed) + " of " + juce::String (c.tracks) + " armed at " + juce::String (c.rate) + " Hz, split " + juce::String (c.split));
        SmallDisk disk (c.volume);
        ASSERT_TRUE (disk.mounted);

        SessionRig rig (c.rate, c.tracks, c.armed);
        const auto takes = disk.get().getChildFile ("takes");
        rig.session.setOutputDirectory (takes);
        rig.session.setSplitMinutes (c.split);
        rig.told.events.clear();

        const auto answer = rig.session.execute (RecorderCommand::start (screenSource));
        EXPECT_EQ (answer.result, c.outcome);
        EXPECT_EQ (answer.reason, c.outcome == Outcome::refused ? refusal : (c.outcome == Outcome::warned ? warning : juce::String()));
        EXPECT_TRUE (takes.isDirectory()); // made before the check, refused or not
        EXPECT_EQ (rig.session.isRecording(), c.outcome != Outcome::refused);

        juce::StringArray expected;

        if (c.outcome != Outcome::refused)
            expected.add ("transport");

        if (answer.reason.isNotEmpty())
            expected.add ("answer: " + answer.reason);

        EXPECT_EQ (rig.told.events, expected);
        finishTake (rig.session);
        const auto files = takes.findChildFiles (juce::File::findFiles, false, "*.wav");
        EXPECT_EQ (files.size(), c.outcome == Outcome::refused ? 0 : c.armed);

        for (const auto& f : files)
            EXPECT_EQ (f.getFileName().contains ("_part001_"), c.split > 0) << f.getFileName();
    }
}

TEST (RecorderSession, TakeSettingsTransportAndArmingWithoutAScreen)
{
    TempFolder temp;
    SessionRig rig (48000.0, 2, 2);
    auto& session = rig.session;
    auto unnamed = ProjectDef::makeDefault (2);
    unnamed.name = "";
    session.loadProject (unnamed);
    session.setOutputDirectory (temp.get());

    // Only the split choices count; the cycle runs through them and back to off.
    for (const auto& [asked, kept] : { std::pair { 75, 0 }, std::pair { 90, 90 }, std::pair { -60, 0 }, std::pair { 120, 120 } })
    {
        session.setSplitMinutes (asked);
        EXPECT_EQ (session.getSplitMinutes(), kept) << asked;
    }

    for (const int next : { 0, 60, 90, 120, 0 })
    {
        session.cycleSplitMinutes();
        EXPECT_EQ (session.getSplitMinutes(), next);
    }

    // The toggle starts and stops; nothing changes the split during a take.
    rig.told.events.clear();
    session.execute (RecorderCommand::toggle (screenSource));
    EXPECT_EQ (session.execute (RecorderCommand::start (screenSource)).result, CommandOutcome::Result::unchanged);
    session.setSplitMinutes (60);
    EXPECT_EQ (session.getSplitMinutes(), 0);
    EngineFeeder (session.getEngine(), 2, 512).feed (4096);

    session.execute (RecorderCommand::arm (screenSource, 0, false)); // the running take keeps its files
    session.execute (RecorderCommand::arm (screenSource, 2, true)); // beyond the tracks: nothing, not even told
    session.execute (RecorderCommand::armAll (screenSource, true));
    session.execute (RecorderCommand::toggle (screenSource));
    EXPECT_FALSE (session.isRecording());
    EXPECT_TRUE (pumpUntil ([&]
                            { return rig.told.events.contains ("written"); }));
    EXPECT_FALSE (session.isFinishing());
    EXPECT_EQ (rig.told.events.joinIntoString (","), "transport,arming,arming,transport,written");

    // A project without a name records as "Session".
    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 2);

    for (const auto& f : files)
    {
        EXPECT_TRUE (f.getFileName().startsWith ("Session_")) << f.getFileName();
        EXPECT_EQ (readWav (f).samples.size(), 4096u);
    }

    // Remote settings are kept and told; the tracks are told on a new project.
    rig.told.events.clear();
    session.setRemoteSettings (RemoteSettings().withOsc ("10.0.0.2", 9000, 9100));
    EXPECT_EQ (session.getRemoteSettings(), (RemoteSettings().withOsc ("10.0.0.2", 9000, 9100)));
    session.loadProject (ProjectDef::makeDefault (3));
    EXPECT_EQ (rig.told.events.joinIntoString (","), "remote,tracks");
}

TEST (RecorderSession, MarkersGoToTheTakeLogAndSheetAndANewTakeStartsWithout)
{
    TempFolder temp;
    SessionRig rig (48000.0, 2, 2);
    auto& session = rig.session;
    session.setOutputDirectory (temp.get());
    EXPECT_FALSE (session.execute (RecorderCommand::marker (screenSource, "no take")).succeeded());

    auto project = ProjectDef::makeDefault (2);
    project.timeReference = ProjectDef::TimeReference::timeOfDay;
    session.loadProject (project);
    session.execute (RecorderCommand::start (screenSource));
    EngineFeeder feeder (session.getEngine(), 2, 512);
    feeder.feed (4096);
    EXPECT_TRUE (session.execute (RecorderCommand::marker (screenSource, "Verse, \"one\"\r\nrm -rf")).succeeded());
    feeder.feed (4096);
    EXPECT_TRUE (session.execute (RecorderCommand::marker (screenSource)).succeeded());
    finishTake (session);

    const auto& take = session.getEngine().getTake();
    const auto sheet = juce::StringArray::fromLines (settledText (temp.get().getChildFile (take.takeStem + "_markers.csv")).trimEnd());
    ASSERT_EQ (sheet.size(), 3) << sheet.joinIntoString ("|");
    EXPECT_EQ (sheet[0], "number,name,sample,take_time,time_of_day");
    EXPECT_TRUE (std::regex_match (sheet[1].toStdString(), std::regex (R"re(1,"Verse, ""one""  rm -rf",4096,00:00:00\.085,\d\d:\d\d:\d\d\.\d{3})re"))) << sheet[1];
    EXPECT_TRUE (std::regex_match (sheet[2].toStdString(), std::regex (R"re(2,"Marker 2",8192,00:00:00\.170,\d\d:\d\d:\d\d\.\d{3})re"))) << sheet[2];

    const auto log = settledText (temp.get().getChildFile (take.takeStem + ".log"));
    EXPECT_TRUE (log.contains ("marker 1 \"Verse, \"one\"  rm -rf\" at sample 4096 (00:00:00.085 into the take)")) << log;
    EXPECT_TRUE (log.contains ("marker 2 \"Marker 2\" at sample 8192")) << log;

    // The project's time of day reaches the files.
    for (const auto& file : temp.wavFiles())
        EXPECT_GT (readWav (file).metadata["bwav time reference"].getLargeIntValue(), 0);

    EXPECT_EQ (session.getMarkers().size(), 2u);
    session.execute (RecorderCommand::start (screenSource));
    EXPECT_TRUE (session.getMarkers().empty());
    finishTake (session);
    EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false, "*_markers.csv").size(), 1); // none for a take without
}

// The mirror gets every file of the take, the log and the markers' sheet too,
// byte for byte; a mirror too small for the take only warns.
TEST (RecorderSession, AMirrorGetsTheSameFilesAndOneTooSmallOnlyWarns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    SmallDisk disk ("150m");
    ASSERT_TRUE (disk.mounted);
    TempFolder temp;
    SessionRig rig (48000.0, 2, 2);
    auto& session = rig.session;
    session.setOutputDirectory (temp.get());
    EXPECT_FALSE (session.setMirrorDirectory (temp.get()));
    ASSERT_TRUE (session.setMirrorDirectory (disk.get()));

    const auto answer = session.execute (RecorderCommand::start (screenSource));
    EXPECT_EQ (answer.result, CommandOutcome::Result::warned);
    EXPECT_EQ (answer.reason, "Mirror: " + refusal);
    EXPECT_FALSE (session.setMirrorDirectory ({})); // not during a take
    EngineFeeder feeder (session.getEngine(), 2, 512);
    feeder.feed (48000);
    EXPECT_TRUE (session.execute (RecorderCommand::marker (screenSource, "Intro")).succeeded());
    feeder.feed (48000);
    session.execute (RecorderCommand::stop (screenSource));
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! session.isFinishing(); }));
    pump (300); // the log's last lines come with the session's next poll

    expectIdenticalFolders (temp.get(), disk.get());
    EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false).size(), 4);
    const auto log = settledText (temp.get().getChildFile (session.getEngine().getTake().takeStem + ".log"));
    EXPECT_TRUE (log.contains ("mirror written: 577536 bytes of audio, 0 write errors, 0 samples dropped")) << log;
    EXPECT_TRUE (session.picture()->mirrorText.startsWith ("MIRROR LOW DISK 9m | 564 KB | 9m")) << session.picture()->mirrorText;

    EXPECT_TRUE (session.setMirrorDirectory ({}));
    EXPECT_EQ (session.picture()->mirrorText, "");
}

// A mirror whose file system stops answering during a take (a network share
// gone, a stalled drive): STOP acts at once, the mirror's status says so, the
// next take starts at once without it; once it answers again, the first
// take's files there are finished, the same as the output folder's.
TEST (RecorderSession, AMirrorThatStopsAnsweringHoldsUpNeitherStopNorTheNextTake)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FUSE file system needs root";

    HungMirrorRig hung;
    ASSERT_TRUE (hung.mirrorSet);
    auto& [disk, temp, rig, feeder, mirrorSet] = hung;
    auto& session = rig->session;
    ASSERT_TRUE (hung.startWithASecond());
    EXPECT_TRUE (session.execute (RecorderCommand::marker (screenSource, "Before")).succeeded());
    pump (300);

    disk.hang();
    feeder.feed (48000);
    pump (300);
    const auto timed = [&disk = disk] (auto&& step)
    { return timedWithRescue (disk, step); };

    EXPECT_LT (timed ([&]
                      { EXPECT_TRUE (session.execute (RecorderCommand::stop (screenSource)).succeeded()); }),
               500.0);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! session.isFinishing(); }));
    EXPECT_TRUE (pumpUntil ([&]
                            { return session.picture()->mirrorText.startsWith ("MIRROR NOT ANSWERING"); },
                            3000))
        << session.picture()->mirrorText;

    CommandOutcome next;
    EXPECT_LT (timed ([&]
                      { next = session.execute (RecorderCommand::start (screenSource)); }),
               500.0);
    EXPECT_EQ (next.result, CommandOutcome::Result::warned);
    EXPECT_TRUE (next.reason.endsWith (RecorderSession::mirrorNotAnswering.told)) << next.reason;
    feeder.feed (4800);
    session.execute (RecorderCommand::stop (screenSource));
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! session.isFinishing(); }));

    disk.answer();
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! session.getEngine().isMirrorWriting(); },
                            10000));
    pump (300);
    const auto mirrored = disk.get().findChildFiles (juce::File::findFiles, false, "*.wav");
    EXPECT_EQ (mirrored.size(), 2);

    for (const auto& file : mirrored)
    {
        juce::MemoryBlock copy, original;
        file.loadFileAsData (copy);
        temp.get().getChildFile (file.getFileName()).loadFileAsData (original);
        EXPECT_TRUE (copy == original) << file.getFileName();
    }

    EXPECT_TRUE (settledText (disk.get().getChildFile (mirrored[0].getFileName().upToLastOccurrenceOf ("_Track", false, false) + ".log")).contains ("mirror still writing"));
}

// A track whose input reaches digital full scale: the picture, the status
// and the phone page's JSON say which, the log says when, and counts them.
TEST (RecorderSession, AnOverIsShownOnItsTrackListedAndLogged)
{
    TempFolder temp;
    SessionRig rig (48000.0, 3, 3);
    auto& session = rig.session;
    session.setOutputDirectory (temp.get());
    ASSERT_TRUE (session.execute (RecorderCommand::start (screenSource)).succeeded());
    EngineFeeder (session.getEngine(), 3, 512, [] (int channel, juce::int64 frame)
                  { return channel == 1 && (frame / 1000) % 2 == 1 && frame % 1000 < 3 ? -1.0f : 0.977f * (channel == 2 ? 1.0f : 0.5f); })
        .feed (9 * 512);
    pump (200);

    const auto picture = session.picture();
    EXPECT_EQ (picture->tracks[0].overs + picture->tracks[2].overs, 0); // -0.2 dBFS is no over
    EXPECT_EQ (picture->tracks[1].overs, 2);
    EXPECT_EQ (picture->statusText, "OVER 2");
    EXPECT_EQ ((int) juce::JSON::parse (PhoneStatus::toJson (*picture))["tracks"][1]["overs"], 2);

    finishTake (session);
    pump (200);
    const auto log = settledText (temp.get().getChildFile (session.getEngine().getTake().takeStem + ".log"));
    EXPECT_TRUE (log.contains ("track 2 \"Track 02\": over (its input at digital full scale) at 00:00:0")) << log;
    EXPECT_TRUE (log.contains ("overs: track 2: 2")) << log;
    EXPECT_FALSE (log.contains ("track 3 \"")) << log;
}

// A mirror that stops answering a moment before REC, too soon for its watch
// to have seen it: REC still starts at once, without it (it used to wait in
// the mirror's folder work for as long as it hung: here until a rescue
// answers after 8 s).
TEST (RecorderSession, AMirrorThatStopsAnsweringJustBeforeRecIsLeftOutAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FUSE file system needs root";

    HungMirrorRig hung;
    ASSERT_TRUE (hung.mirrorSet);
    auto& session = hung.rig->session;
    pump (300);
    hung.disk.hang();

    CommandOutcome outcome;
    EXPECT_LT (timedWithRescue (hung.disk, [&]
                                { outcome = session.execute (RecorderCommand::start (screenSource)); }),
               1000.0);
    hung.disk.answer();

    EXPECT_EQ (outcome.result, CommandOutcome::Result::warned);
    EXPECT_TRUE (outcome.reason.endsWith (RecorderSession::mirrorNotAnswering.told)) << outcome.reason;
    EXPECT_FALSE (session.getEngine().hasMirror());
    finishTake (session);
}

// Quitting without waiting for a mirror that does not answer: the session
// ends at once (it used to wait for the mirror for as long as it hung: here
// until a rescue answers after 8 s), and the log says what was left.
TEST (RecorderSession, AMirrorLeftWritingAtTheEndIsNotWaitedForAndTheLogSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FUSE file system needs root";

    HungMirrorRig hung;
    ASSERT_TRUE (hung.mirrorSet);
    auto& [disk, temp, rig, feeder, mirrorSet] = hung;
    auto& session = rig->session;
    ASSERT_TRUE (hung.startWithASecond());
    pump (300);
    disk.hang();
    feeder.feed (48000);
    session.execute (RecorderCommand::stop (screenSource));
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! session.isFinishing(); }));
    ASSERT_TRUE (session.isMirrorWriting());
    const auto log = temp.get().getChildFile (session.getEngine().getTake().takeStem + ".log");

    EXPECT_LT (timedWithRescue (disk, [&session, &rig = rig]
                                {
                                    session.leaveTheMirrorWriting();
                                    rig.reset(); }),
               1000.0);
    disk.answer();

    const auto text = settledText (log);
    EXPECT_TRUE (text.contains ("the program ended while the mirror still wrote this take")) << text;
    EXPECT_TRUE (text.contains (TakeRecovery::writtenText)) << text;
    EXPECT_TRUE (TakeTextFile::waitForAllCopies (5000)); // the mirror's copy too, once it answers
}

TEST (RecorderSession, AMirrorThatIsTheOutputFolderByAnotherPathIsRefusedOrLeftOutAndSaysSo)
{
    TempFolder temp, elsewhere;
    SessionRig rig (48000.0, 2, 2);
    auto& session = rig.session;
    const auto output = temp.get().getChildFile ("takes");
    ASSERT_TRUE (output.createDirectory());
    session.setOutputDirectory (output);

    // A link to the output folder, or a path through "..", is the same folder.
    const auto link = elsewhere.get().getChildFile ("link");
    ASSERT_TRUE (output.createSymbolicLink (link, false));
    EXPECT_FALSE (session.setMirrorDirectory (link));
    EXPECT_FALSE (session.setMirrorDirectory (juce::File (output.getFullPathName() + "/../takes")));

    // A mirror chosen before it is there, that turns out to be the output
    // folder at REC: the take runs without it and says so everywhere.
    const auto later = elsewhere.get().getChildFile ("later");
    ASSERT_TRUE (session.setMirrorDirectory (later));
    ASSERT_TRUE (output.createSymbolicLink (later, false));

    const auto answer = session.execute (RecorderCommand::start (screenSource));
    EXPECT_EQ (answer.result, CommandOutcome::Result::warned);
    EXPECT_TRUE (answer.reason.endsWith (RecorderSession::mirrorIsOutput.told)) << answer.reason;
    EXPECT_TRUE (session.picture()->mirrorText.startsWith ("MIRROR NOT IN THIS TAKE")) << session.picture()->mirrorText;
    EngineFeeder feeder (session.getEngine(), 2, 512);
    feeder.feed (4096);
    finishTake (session);

    EXPECT_EQ (output.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 2); // no "-2" copies beside them
    const auto log = settledText (output.getChildFile (session.getEngine().getTake().takeStem + ".log"));
    EXPECT_TRUE (log.contains (juce::String ("no mirror: ") + RecorderSession::mirrorIsOutput.told)) << log;
    EXPECT_FALSE (log.contains ("mirror written")) << log;

    // A mirror of its own on the output folder's drive (not made yet): the
    // take has it, and is warned that it protects against no drive failure.
    ASSERT_TRUE (session.setMirrorDirectory (elsewhere.get().getChildFile ("copy")));
    const auto sameDrive = session.execute (RecorderCommand::start (screenSource));
    EXPECT_EQ (sameDrive.result, CommandOutcome::Result::warned);
    EXPECT_EQ (sameDrive.reason, RecorderSession::mirrorOnSameDrive);
    feeder.feed (4096);
    finishTake (session);
    EXPECT_EQ (elsewhere.get().getChildFile ("copy").findChildFiles (juce::File::findFiles, false, "*.wav").size(), 2);
    EXPECT_TRUE (settledText (output.getChildFile (session.getEngine().getTake().takeStem + ".log")).contains (RecorderSession::mirrorOnSameDrive));
}

TEST (RecorderSession, AudioThatStopsArrivingAndDeviceXRunsShowDuringATake)
{
    TempFolder temp;
    SessionRig rig (48000.0, 2, 2);
    auto& session = rig.session;
    session.setOutputDirectory (temp.get());
    EngineFeeder feeder (session.getEngine(), 2, 512);
    rig.device.xRuns = 3; // before the take: not its business

    session.execute (RecorderCommand::start (screenSource));
    feeder.feed (512);
    pump (200);
    EXPECT_FALSE (session.picture()->safety.audioMissing);
    EXPECT_EQ (session.picture()->safety.xRuns, 0);

    // No block for longer than the limit; then the device reports two xruns.
    EXPECT_TRUE (pumpUntil ([&]
                            { return session.picture()->safety.audioMissing; },
                            2000));
    rig.device.xRuns = 5;
    feeder.feed (512);
    pump (150);
    EXPECT_FALSE (session.picture()->safety.audioMissing);
    EXPECT_EQ (session.picture()->safety.xRuns, 2);

    // Between takes nothing is missing.
    finishTake (session);
    pump (700);
    EXPECT_FALSE (session.picture()->safety.audioMissing);

    // The take's log says what happened, in order, each with the time of day.
    const auto logs = temp.get().findChildFiles (juce::File::findFiles, false, "*.log");
    ASSERT_EQ (logs.size(), 1);
    const auto stem = logs[0].getFileNameWithoutExtension();
    EXPECT_TRUE (temp.get().getChildFile (stem + "_Track_01.wav").existsAsFile());

    auto lines = juce::StringArray::fromLines (settledText (logs[0]).trim());
    const auto timeOfDay = std::regex (R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  .*)");

    for (auto& line : lines)
        if (std::regex_match (line.toStdString(), timeOfDay))
            line = line.substring (25);

    EXPECT_EQ (lines.joinIntoString ("\n"), "Molvane take " + stem + "\n"
                                                                     "started "
                                                + lines[1].substring (8) + "\n"
                                                                           "device: none, 48000 Hz\n"
                                                                           "split: off\n"
                                                                           "tracks:\n"
                                                                           "  1 \"Track 01\" -> "
                                                + stem + "_Track_01.wav\n"
                                                         "  2 \"Track 02\" -> "
                                                + stem + "_Track_02.wav\n"
                                                         "no audio arriving\n"
                                                         "audio arriving again\n"
                                                         "device xruns: 2 in the take\n"
                                                         "stopped after 1024 samples (0.021 s) by the program\n"
                                                         "all files written: 6144 bytes of audio, 0 write errors, 0 samples dropped");
}

TEST (RecorderSession, TheOutputFolderSplitAndPreRecordChoicesAndPhonePageSettingsOutliveSessionsAndRestarts)
{
    TempSettings remembered;
    TempFolder takes;
    juce::AudioDeviceManager deviceManager;
    const auto desktopDefault = RecorderSession (deviceManager).getOutputDirectory();

    {
        RecorderSession session (deviceManager, remembered.file.get());
        EXPECT_EQ (session.getOutputDirectory(), desktopDefault); // nothing kept yet
        session.setOutputDirectory (takes.get().getChildFile ("Gig 12"));
        session.setSplitMinutes (90);
        session.cyclePreRecordSeconds();
        session.cyclePreRecordSeconds();
        auto remote = session.getRemoteSettings();
        remote.phonePort = 8090;
        remote.phonePin = PhonePin::protect ("90817263");
        session.setRemoteSettings (remote);
    }

    // The PIN is kept as its salted digest only. (A long one: the salt and
    // digest are random hex, which holds a given four digits now and then.)
    EXPECT_FALSE (remembered.file->getAllProperties().getAllValues().joinIntoString ("|").contains ("90817263"));

    // The next session (back from the editor), and one after a restart.
    for (const bool restart : { false, true })
    {
        if (restart)
            remembered.reopen();

        RecorderSession session (deviceManager, remembered.file.get());
        EXPECT_EQ (session.getOutputDirectory(), takes.get().getChildFile ("Gig 12")) << restart;
        EXPECT_EQ (session.getSplitMinutes(), 90) << restart;
        EXPECT_EQ (session.getPreRecordSeconds(), 5) << restart;
        EXPECT_EQ (session.getRemoteSettings().phonePort, 8090) << restart;
        EXPECT_TRUE (PhonePin::matches (session.getRemoteSettings().phonePin, "90817263")) << restart;
    }

    // A damaged file gives the defaults.
    remembered.file->setValue (RememberedSettings::outputFolderKey, "relative/path");
    remembered.file->setValue (RememberedSettings::splitMinutesKey, 45);
    remembered.file->setValue (RememberedSettings::phonePortKey, 70000);
    remembered.file->setValue (RememberedSettings::preRecordKey, 7);
    RecorderSession session (deviceManager, remembered.file.get());
    EXPECT_EQ (session.getOutputDirectory(), desktopDefault);
    EXPECT_EQ (session.getSplitMinutes(), 0);
    EXPECT_EQ (session.getPreRecordSeconds(), 0);
    EXPECT_EQ (session.getRemoteSettings().phonePort, RemoteSettings::defaultPhonePort);
}

// A folder's drive is learnt when it is chosen and kept through a restart;
// with the drive gone, its folder is not made silently on what is mounted
// beneath: the picture says so, a remote REC records with a warning (and
// the log says where), the mirror of a missing drive is left out of the take.
TEST (RecorderSession, AFolderWhoseDriveIsGoneIsToldAndRecordedElsewhereOnlyWithAWarning)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    TempSettings remembered;
    TempFolder mirrorHome;
    std::optional<SmallDisk> disk;
    disk.emplace ("50m");
    ASSERT_TRUE (disk->mounted);
    const auto mountPoint = disk->get();
    const auto output = mountPoint.getChildFile ("Sessions"), mirror = mountPoint.getChildFile ("Copy");
    juce::AudioDeviceManager deviceManager;
    FakeAudioDevice device (48000.0, 512, 1);
    const auto settled = [] (RecorderSession& session, auto&& condition)
    { return pumpUntil ([&]
                        { return condition (*session.picture()); }); };

    {
        RecorderSession session (deviceManager, remembered.file.get());
        session.setOutputDirectory (output);
        ASSERT_TRUE (session.setMirrorDirectory (mirror));
        ASSERT_TRUE (settled (session, [] (const SessionSnapshot& p)
                              { return p.mirrorDrive != juce::File(); }));
        EXPECT_EQ (session.picture()->outputDrive, mountPoint); // the folder is not there yet: where it will be made
        EXPECT_TRUE (session.picture()->mirrorOnOutputDrive);
        ASSERT_TRUE (session.setMirrorDirectory (mirrorHome.get()));
        ASSERT_TRUE (settled (session, [&] (const SessionSnapshot& p)
                              { return p.mirrorDrive != mountPoint; }));
        EXPECT_FALSE (session.picture()->mirrorOnOutputDrive);
        ASSERT_TRUE (session.setMirrorDirectory (mirror));
        pump (300); // the drives are learnt at the session's poll
    }

    disk.reset(); // unplugged: the mount point stays, an empty folder on the disk beneath
    remembered.reopen();
    RecorderSession session (deviceManager, remembered.file.get());
    session.getEngine().audioDeviceAboutToStart (&device);
    session.loadProject (ProjectDef::makeDefault (1));
    ASSERT_TRUE (settled (session, [] (const SessionSnapshot& p)
                          { return p.safety.outputDriveMissing.isNotEmpty() && p.mirror.driveMissing; }));
    const auto picture = session.picture();
    EXPECT_EQ (picture->safety.outputDriveMissing, mountPoint.getFullPathName());
    EXPECT_EQ (picture->statusText, "OUTPUT DRIVE MISSING");
    EXPECT_EQ (picture->conditions[1].first, "MIRROR DRIVE MISSING");
    EXPECT_NE (picture->outputDrive, mountPoint);

    const auto answer = session.execute (RecorderCommand::start (RecorderCommand::Source::osc));
    ASSERT_EQ (answer.result, CommandOutcome::Result::warned);
    EXPECT_EQ (answer.reason, RecorderSession::outputDriveMissingWarning (mountPoint, output) + " " + RecorderSession::mirrorDriveMissing.told);
    EXPECT_TRUE (output.isDirectory());
    EXPECT_FALSE (mirror.exists());
    EngineFeeder (session.getEngine(), 1, 512).feed (4800);
    session.execute (RecorderCommand::stop (screenSource));
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! session.isFinishing(); }));
    pump (300);
    const auto log = settledText (output.getChildFile (session.getEngine().getTake().takeStem + ".log"));
    EXPECT_TRUE (log.contains ("warning: The output folder's drive (" + mountPoint.getFullPathName() + ") is not there")) << log;
    EXPECT_TRUE (settled (session, [] (const SessionSnapshot& p)
                          { return p.safety.outputDriveMissing.isEmpty(); })); // recorded there: it is the folder's drive now
    output.deleteRecursively();
}

// The device hands its active inputs packed: a signal on the second of
// channels 0, 2 and 5 lights input 2, for heardSeconds after it ends; one
// below -60 dBFS lights nothing.
TEST (InputSurvey, ASignalLightsTheInputItArrivesOnForAWhile)
{
    juce::AudioDeviceManager deviceManager;
    InputSurvey survey (deviceManager);
    FakeAudioDevice device (48000.0, 480, 6);
    device.inputs.clear();
    device.inputs.setBit (0).setBit (2).setBit (5);
    survey.audioDeviceAboutToStart (&device);

    std::vector<float> quiet (480, 0.0f), low (480, 0.0009f), loud (480, 0.0f);
    loud[100] = -0.02f;
    const auto block = [&] (const std::vector<float>& first, const std::vector<float>& second, int blocks)
    {
        const float* channels[] = { first.data(), second.data(), quiet.data() };

        for (int b = 0; b < blocks; ++b)
            survey.audioDeviceIOCallbackWithContext (channels, 3, nullptr, 0, 480, {});
    };
    const auto lit = [&survey]
    {
        juce::String inputs;

        for (int k = 0; k < 6; ++k)
            inputs << (survey.isHeard (k) ? "*" : ".");

        return inputs;
    };

    EXPECT_EQ (lit(), "......");
    block (low, low, 5);
    EXPECT_EQ (lit(), "......");
    block (quiet, loud, 1);
    EXPECT_EQ (lit(), "..*...");
    block (quiet, quiet, (int) (InputSurvey::heardSeconds * 100) - 1); // 10 ms blocks
    EXPECT_EQ (lit(), "..*...");
    block (quiet, quiet, 2);
    EXPECT_EQ (lit(), "......");
    block (loud, quiet, 1);
    EXPECT_EQ (lit(), "*.....");
    survey.audioDeviceStopped();
    EXPECT_EQ (lit(), "......");
}

// The recent projects: newest first, one used again moves to the front, the
// ninth is forgotten; what the file holds that is not a list of absolute
// paths is left out.
TEST (RememberedSettings, TheRecentProjectsAreTheLastEightUsedNewestFirst)
{
    TempSettings remembered;
    RememberedSettings settings (remembered.file.get());
    const auto project = [&remembered] (int n)
    { return remembered.folder.get().getChildFile ("show " + juce::String (n) + ".molvane"); };
    const auto recent = [&settings]
    {
        juce::StringArray names;

        for (const auto& file : settings.read().recentProjects)
            names.add (file.getFileNameWithoutExtension().fromLastOccurrenceOf (" ", false, false));

        return names.joinIntoString (",");
    };

    EXPECT_EQ (recent(), "");

    for (int n = 1; n <= 9; ++n)
        settings.keepRecentProject (project (n));

    settings.keepRecentProject (project (5));
    EXPECT_EQ (recent(), "5,9,8,7,6,4,3,2");

    remembered.reopen(); // after a restart (`settings` read the file closed now)
    const auto kept = RememberedSettings (remembered.file.get()).read().recentProjects;
    ASSERT_EQ (kept.size(), RememberedSettings::recentProjectsKept);
    EXPECT_EQ (kept.getFirst(), project (5));
    EXPECT_EQ (kept.getLast(), project (2));

    remembered.file->setValue (RememberedSettings::recentProjectsKey, "[\"relative.molvane\", 3, \"" + project (1).getFullPathName() + "\"]");
    RememberedSettings damaged (remembered.file.get());
    ASSERT_EQ (damaged.read().recentProjects.size(), 1);
    EXPECT_EQ (damaged.read().recentProjects[0], project (1));
    remembered.file->setValue (RememberedSettings::recentProjectsKey, "not json");
    EXPECT_TRUE (damaged.read().recentProjects.isEmpty());
}

TEST (RecorderSession, ADiskThatTakesNothingWhileAudioWaitsShowsAsStalled)
{
    SessionRig rig (48000.0, 2, 2);
    auto& engine = rig.session.getEngine();
    DiskStallWatch watch (engine);
    TempFolder temp;

    // No disk thread: the rings fill and no byte is written.
    engine.beginCapture ({ temp.get(), "Stall" });
    EngineFeeder (engine, 2, 512).feed (DiskStallWatch::waitingSamples + 512);
    watch.tick (0.0);
    watch.tick (DiskStallWatch::stallLimitMs);
    EXPECT_FALSE (watch.isStalled());
    watch.tick (DiskStallWatch::stallLimitMs + 100.0);
    EXPECT_TRUE (watch.isStalled());
    engine.endCapture();
    watch.tick (DiskStallWatch::stallLimitMs + 200.0);
    EXPECT_FALSE (watch.isStalled());

    // A disk that keeps up is never stalled, however long the take.
    rig.session.setOutputDirectory (temp.get());
    rig.session.execute (RecorderCommand::start (screenSource));
    EngineFeeder feeder (engine, 2, 512);

    for (int tick = 0; tick < 40; ++tick)
    {
        feeder.feed (4800);
        pump (100);
        EXPECT_FALSE (rig.session.picture()->safety.diskStalled) << tick;
    }

    finishTake (rig.session);
}
