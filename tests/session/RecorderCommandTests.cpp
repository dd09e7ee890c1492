// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The commands every front end sends, on a session with no screen: what the
// record-safe lock and the transport make of each, from each source, and what
// the take's log says of who did what.
#include "session/RecorderSession.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/TakeSteps.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
using Kind = RecorderCommand::Kind;
using Source = RecorderCommand::Source;
using Result = CommandOutcome::Result;

// Each case in the table is run once from every one of these six sources.
constexpr Source allSources[] = { Source::screen, Source::keyboard, Source::osc, Source::webRemote, Source::phonePage, Source::program };

// The lock holds back only the screen and the keyboard, so the test picks a row's `heldBack`
// column for these two sources and its `other` column for the rest.
bool isHeldBack (Source source)
{
    return source == Source::screen || source == Source::keyboard;
}

/** Two armed tracks, takes into a temp folder, the engine started by hand. */
struct CommandRig
{
    // The device manager has no device, so the engine is started by hand on a fake device at 48
    // kHz, with 512-sample blocks and two inputs.
    CommandRig()
    {
        session.getEngine().audioDeviceAboutToStart (&device);
        session.setOutputDirectory (temp.get());
        session.loadProject (ProjectDef::makeDefault (2));
    }

    /** The transport and lock a case begins from. */
    void setUp (bool recording, bool locked)
    {
        // Unlock first, from the program, so that a lock left by the previous case cannot refuse
        // the setup's own commands. This may answer `unchanged` when nothing was locked, so the
        // check only rules out `refused`.
        ASSERT_TRUE (session.execute (RecorderCommand::lock (Source::program, false)).result != Result::refused);

        if (recording)
        {
            ASSERT_TRUE (session.execute (RecorderCommand::start (Source::program)).succeeded());
        }

        // The previous case ended with `finishTake`, so a row that asks for no recording must meet
        // a stopped transport here.
        ASSERT_EQ (session.isRecording(), recording);
        // The arm and armAll cases disarm tracks, so every track is armed again before the next
        // case.
        session.execute (RecorderCommand::armAll (Source::program, true));
        // Locking comes last, so each case meets exactly the lock state its row asks for.
        session.execute (RecorderCommand::lock (Source::program, locked));
    }

    TempFolder temp;
    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    FakeAudioDevice device { 48000.0, 512, 2 };
};

// Gives each kind fixed arguments: arm disarms track 0, armAll disarms every track, lock unlocks,
// and the marker is named "m". The arming and lock checks in the test rely on these values.
RecorderCommand commandOf (Kind kind, Source source)
{
    switch (kind)
    {
        case Kind::start:
            return RecorderCommand::start (source);
        case Kind::stop:
            return RecorderCommand::stop (source);
        case Kind::toggle:
            return RecorderCommand::toggle (source);
        case Kind::marker:
            return RecorderCommand::marker (source, "m");
        case Kind::arm:
            return RecorderCommand::arm (source, 0, false);
        case Kind::armAll:
            return RecorderCommand::armAll (source, false);
        case Kind::lock:
            return RecorderCommand::lock (source, false);
        case Kind::clearOvers:
            return RecorderCommand::clearOvers (source);
    }

    // Reached only for a kind the switch does not list.
    return {};
}
} // namespace

TEST (RecorderCommand, TheLockHoldsBackOnlyTheScreenAndKeysAndOnlyWhatEndsATakeOrChangesTheArming)
{
    // Each row: a command, the state it meets (recording, locked), what it gives
    // from a source the lock holds back and from any other, and whether a take
    // runs afterwards when it was done.
    struct Case
    {
        Kind kind;
        bool recording, locked;
        Result heldBack, other;
        bool recordingWhenDone;
    };

    // Reading one row: stop while recording and locked is refused from the screen or keyboard and
    // done from any other source. When done, no take runs afterwards.
    const Case cases[] = {
        { Kind::start, false, false, Result::done, Result::done, true },
        { Kind::start, false, true, Result::done, Result::done, true }, // the lock ends nothing, so it starts
        { Kind::start, true, true, Result::unchanged, Result::unchanged, true },
        { Kind::stop, true, false, Result::done, Result::done, false },
        { Kind::stop, true, true, Result::refused, Result::done, false },
        { Kind::stop, false, false, Result::unchanged, Result::unchanged, false },
        { Kind::toggle, false, true, Result::done, Result::done, true },
        { Kind::toggle, true, false, Result::done, Result::done, false },
        { Kind::toggle, true, true, Result::refused, Result::done, false },
        { Kind::marker, true, true, Result::done, Result::done, true },
        { Kind::marker, false, false, Result::refused, Result::refused, false },
        { Kind::arm, false, false, Result::done, Result::done, false },
        { Kind::arm, true, true, Result::refused, Result::done, true },
        { Kind::arm, false, true, Result::refused, Result::done, false },
        { Kind::armAll, true, false, Result::done, Result::done, true },
        { Kind::armAll, true, true, Result::refused, Result::done, true },
        { Kind::lock, true, true, Result::done, Result::done, true }, // unlocking is never held back
        { Kind::lock, false, false, Result::unchanged, Result::unchanged, false },
    };

    // One rig serves every case; `setUp` and `finishTake` reset it between iterations.
    CommandRig rig;

    for (const auto& c : cases)
    {
        for (const auto source : allSources)
        {
            const auto command = commandOf (c.kind, source);
            SCOPED_TRACE (juce::String ((int) c.kind) + " from " + RecorderCommand::describe (source) + (c.recording ? ", recording" : ", stopped") + (c.locked ? ", locked" : ""));
            rig.setUp (c.recording, c.locked);
            const auto markersBefore = rig.session.getMarkers().size();

            const auto expected = isHeldBack (source) ? c.heldBack : c.other;
            const auto outcome = rig.session.execute (command);
            EXPECT_EQ (outcome.result == Result::warned ? Result::done : outcome.result, expected); // warned: a small disk
            // A reason comes back exactly when the command was refused or warned.
            EXPECT_EQ (outcome.reason.isNotEmpty(), outcome.result == Result::refused || outcome.result == Result::warned);

            // A refusal changes nothing; what was done shows in the session.
            const bool done = outcome.succeeded();
            // When the command was not done, the transport is as the case began.
            EXPECT_EQ (rig.session.isRecording(), done ? c.recordingWhenDone : c.recording);
            // Track 0 is armed after `setUp`, and only a done arm or armAll clears it. For
            // example, arm from the screen while stopped and locked is refused, so the track stays
            // armed.
            EXPECT_EQ (rig.session.getEngine().isArmed (0), ! (done && (c.kind == Kind::arm || c.kind == Kind::armAll)));
            EXPECT_EQ (rig.session.getMarkers().size(), markersBefore + (done && c.kind == Kind::marker ? 1 : 0));
            // Only a done lock command can clear the lock, because `commandOf` always builds an
            // unlock.
            EXPECT_EQ (rig.session.isLocked(), c.locked && ! (done && c.kind == Kind::lock));

            // The picture the front ends show says the same at once.
            const auto picture = rig.session.picture();
            // The picture is read straight after `execute`, with no message pumping, so it must
            // already match the session.
            EXPECT_EQ (picture->isRecording(), rig.session.isRecording());
            EXPECT_EQ (picture->locked, rig.session.isLocked());
            EXPECT_EQ (picture->tracks[0].armed, rig.session.getEngine().isArmed (0));
            EXPECT_EQ (picture->markerCount, (int) rig.session.getMarkers().size());

            // Ends any take, so the next `setUp` starts from a stopped transport.
            finishTake (rig.session);
        }
    }
}

TEST (RecorderCommand, TheTakesLogNamesWhoStartedMarkedArmedAndStopped)
{
    CommandRig rig;
    EngineFeeder feeder (rig.session.getEngine(), 2, 512);

    ASSERT_TRUE (rig.session.execute (RecorderCommand::start (Source::phonePage)).succeeded());
    // After 4096 samples the marker lands at sample 4096; at 48 kHz that is 85.3 ms, which the log
    // shows as 00:00:00.085.
    feeder.feed (4096);
    ASSERT_TRUE (rig.session.execute (RecorderCommand::marker (Source::osc, "Verse")).succeeded());
    // Track index 1 is logged as "track 2", so the log counts tracks from one.
    ASSERT_TRUE (rig.session.execute (RecorderCommand::arm (Source::webRemote, 1, false)).succeeded());
    ASSERT_TRUE (rig.session.execute (RecorderCommand::lock (Source::screen, true)).succeeded());
    // The screen's lock just taken holds back the keyboard's armAll, and this refusal must leave
    // no line in the log.
    EXPECT_EQ (rig.session.execute (RecorderCommand::armAll (Source::keyboard, true)).result, Result::refused);
    feeder.feed (4096);
    // An unnamed marker is named after its number. At 8192 samples (170.67 ms) the marker shows
    // .170 but the stop line shows 0.171 s: the take time is cut, the duration rounded.
    ASSERT_TRUE (rig.session.execute (RecorderCommand::marker (Source::keyboard)).succeeded());
    ASSERT_TRUE (rig.session.execute (RecorderCommand::stop (Source::program)).succeeded());
    finishTake (rig.session);

    const auto logs = rig.temp.get().findChildFiles (juce::File::findFiles, false, "*.log");
    // One take was made, so the folder holds exactly one log.
    ASSERT_EQ (logs.size(), 1);
    const auto log = settledText (logs[0]);

    for (const auto* line : { "by the phone page\n",
                              "marker 1 \"Verse\" at sample 4096 (00:00:00.085 into the take) by OSC\n",
                              "track 2 disarmed by the HTTP remote\n",
                              "the screen was locked by the screen\n",
                              "marker 2 \"Marker 2\" at sample 8192 (00:00:00.170 into the take) by the keyboard\n",
                              "stopped after 8192 samples (0.171 s) by the program\n" })
        EXPECT_TRUE (log.contains (line)) << line << "\n"
                                          << log;

    // What was refused left no line.
    EXPECT_FALSE (log.contains ("every track armed")) << log;
    // The line after the log's first line must be the "started" line.
    EXPECT_TRUE (log.fromFirstOccurrenceOf ("\n", false, false).startsWith ("started ")) << log;
}
