// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What is left on disk when things go wrong: a killed process, a full disk.
#include "engine/DiskWriter.h"
#include "engine/FileNames.h"
#include "engine/RecorderEngine.h"
#include "engine/RecordingFormat.h"
#include "session/TakeJournal.h"
#include "session/TakeTextFile.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/HangingDisk.h"
#include "support/KilledTake.h"
#include "support/RiffReader.h"
#include "support/SmallDisk.h"
#include "support/SpawnedProgram.h"
#include "support/TakeCheck.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace
{
// Every file is a valid WAV holding its track's signal from its time
// reference on: the start of it, or (a track gone on in a "-2" file after a
// failed write) a later stretch. The first files hold at least `minLength`.
void expectIntactPrefixes (const juce::Array<juce::File>& files, juce::int64 minLength)
{
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto wav = readWav (file);
        ASSERT_TRUE (wav.opened);
        const int track = file.getFileNameWithoutExtension().fromLastOccurrenceOf ("Track_", false, false).getIntValue() - 1;
        const auto start = wav.metadata["bwav time reference"].getLargeIntValue();
        EXPECT_GE ((juce::int64) wav.samples.size(), start == 0 ? minLength : 1);

        for (size_t i = 0; i < wav.samples.size(); ++i)
            ASSERT_EQ (wav.samples[i], TestSignal::value24 (track, start + (juce::int64) i)) << "sample " << i;

        // An independent reader agrees on the length.
        const auto soxLength = runProgram ({ "soxi", "-s", file.getFullPathName() }).trim();
        EXPECT_EQ (soxLength, juce::String ((juce::int64) wav.samples.size()));
    }
}

/** A take of the test signal on `tracks` tracks of a fake 48 kHz device into
    `folder` (and a mirror), started; the test feeds it. Each track's name may
    be followed by `nameTail`, and the take split into parts. */
struct TakeInProgress
{
    TakeInProgress (const juce::File& folder, int tracks, const juce::String& name, const juce::File& mirror = {}, const juce::String& nameTail = {}, int splitMinutes = 0)
        : device (48000.0, 512, tracks), feeder (engine, tracks, 512)
    {
        engine.audioDeviceAboutToStart (&device);
        auto project = ProjectDef::makeDefault (tracks);
        project.name = name;

        for (auto& track : project.tracks)
            track.name += nameTail;

        engine.loadProject (project);
        TakeSettings settings { folder, name };
        settings.mirrorFolder = mirror;
        settings.splitMinutes = splitMinutes;
        engine.startRecording (settings);
    }

    RecorderEngine engine;
    FakeAudioDevice device;
    EngineFeeder feeder;
};

/** The recording child's command (see RecordChild.cpp) on the disk shim
    (SlowWrite.c), with the shim's `settings` ("NAME=value"); without
    `seconds` it records until it is killed. */
juce::StringArray onDiskShim (const juce::StringArray& settings, const juce::File& folder, int tracks, int seconds = 0)
{
    const auto sanitizer = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    // a preloaded library comes before AddressSanitizer's runtime
    juce::StringArray command { "env", "LD_PRELOAD=" MOLVANE_SLOW_WRITE, "ASAN_OPTIONS=" + sanitizer + (sanitizer.isEmpty() ? "" : ":") + "verify_asan_link_order=0" };
    command.addArray (settings);
    command.addArray ({ MOLVANE_RECORD_CHILD, folder.getFullPathName(), juce::String (tracks) });

    if (seconds > 0)
        command.add (juce::String (seconds));

    return command;
}

/** What the recording child said of a take it ran to its end. */
struct ChildTake
{
    juce::StringArray lines; // "recording", "stopped ...", "second start: ...", "finished after ..."
    juce::int64 recorded = -1; // samples per track
    int mostWaiting = -1; // samples in the fullest ring while recording
    juce::int64 dropped = -1; // samples the output folder's rings had no room for
    int secondStartMs = -1; // from the stop until the next take started
    int finishingMs = -1; // from the stop until the files were finished

    /** Runs `command` to its end; `recorded` stays -1 if it did not end well. */
    explicit ChildTake (const juce::StringArray& command)
    {
        SpawnedProgram child (command);
        lines = juce::StringArray::fromLines (child.readOutput (180000).trim());

        if (child.waitForExit (5000) != 0 || lines.size() != 4)
            return;

        recorded = lines[1].fromFirstOccurrenceOf ("stopped ", false, false).getLargeIntValue();
        mostWaiting = lines[1].fromFirstOccurrenceOf ("at most ", false, false).getIntValue();
        dropped = lines[1].fromFirstOccurrenceOf ("waiting, ", false, false).getLargeIntValue();
        secondStartMs = lines[2].fromFirstOccurrenceOf ("after ", false, false).getIntValue();
        finishingMs = lines[3].fromFirstOccurrenceOf ("finished after ", false, false).getIntValue();
    }
};
} // namespace

TEST (DiskFailure, AKilledRecordingLeavesValidFilesWithAllButTheLastMoments)
{
    TempFolder temp;
    const auto elapsedSeconds = recordUntilKilled (temp.get(), 4, 4500);
    ASSERT_GT (elapsedSeconds, 0.0);

    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 4);

    // At most 2 s lost: the header is refreshed every second, and up to one
    // chunk (170 ms) waits in the ring.
    expectIntactPrefixes (files, (juce::int64) ((elapsedSeconds - 2.0) * 48000.0));
}

// A disk far slower than the take (every write to a .wav file waits 50 ms):
// at STOP the disk thread is some 15 s behind. The stop must not kill it; it
// writes every captured sample, and no new take starts before it is done.
TEST (DiskFailure, AStopWithTheDiskFarBehindWritesEverythingCaptured)
{
    TempFolder temp;
    const ChildTake take (onDiskShim ({ "MOLVANE_SLOW_WRITE_MS=50" }, temp.get(), 16, 4));
    ASSERT_GE (take.recorded, 0) << take.lines.joinIntoString ("\n");
    EXPECT_GT (take.secondStartMs, 10000) << take.lines[2]; // 16 tracks of 4 s are some 380 slow writes
    EXPECT_EQ (take.recorded, 4 * 48000);
    juce::String problem;
    EXPECT_EQ (checkTake (temp.get(), 16, problem), take.recorded) << problem;
}

// Data and headers are forced to the disk (fdatasync) every few seconds for
// every file, and once more when it is closed: a power cut loses only the
// last seconds.
TEST (DiskFailure, EveryFileReachesTheDiskAtLeastEveryFiveSeconds)
{
    TempFolder temp;
    const auto log = temp.get().getChildFile ("syncs.txt");
    const auto takes = temp.get().getChildFile ("takes");
    takes.createDirectory();
    SpawnedProgram child (onDiskShim ({ "MOLVANE_SYNC_LOG=" + log.getFullPathName() }, takes, 4, 9));
    ASSERT_TRUE (child.started());
    const auto output = child.readOutput (60000);
    EXPECT_EQ (child.waitForExit (5000), 0) << output;

    std::map<juce::String, std::vector<juce::int64>> syncs;

    for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString().trim()))
        if (line.contains ("/Killed_"))
            syncs[line.fromFirstOccurrenceOf (" ", false, false)].push_back (line.getLargeIntValue());

    ASSERT_EQ (syncs.size(), 4u) << log.loadFileAsString();

    for (const auto& [file, times] : syncs)
    {
        SCOPED_TRACE (file);
        EXPECT_GE (times.size(), 4u); // 9 s: every 2 s, and at the close

        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_LE (times[i] - times[i - 1], 5000);
    }
}

// A power cut in the first second of a take: what the disk holds then is
// what was forced to it (the shim keeps a copy of each file at each sync, and
// of a folder's entries at its sync). Every file must be there, a valid WAV.
TEST (DiskFailure, APowerCutInTheFirstSecondLeavesEveryFileAValidWav)
{
    TempFolder takes, durable;
    SpawnedProgram child (onDiskShim ({ "MOLVANE_DURABLE_DIR=" + durable.get().getFullPathName() }, takes.get(), 4));
    ASSERT_TRUE (child.started());
    ASSERT_TRUE (child.readOutput (1000).startsWith ("recording")); // the take is less than a second old
    child.kill();

    const auto files = takes.wavFiles();
    ASSERT_EQ (files.size(), 4);
    juce::Array<juce::File> survivors;

    for (const auto& file : files)
    {
        EXPECT_TRUE (durable.get().getChildFile (file.getFileName() + ".entry").exists()) << "no entry in its folder: " << file.getFileName();
        survivors.add (durable.get().getChildFile (file.getFileName()));
        EXPECT_TRUE (survivors.getLast().existsAsFile()) << "nothing of it on the disk: " << file.getFileName();
    }

    expectIntactPrefixes (survivors, 0);
}

// Syncs as slow as a USB stick's (90 ms each): forcing 32 files to the disk
// one after another takes longer than the time between syncs, yet the rings
// keep draining as if the syncs cost nothing, and every sample lands.
TEST (DiskFailure, SlowSyncsNeverHoldBackTheWrites)
{
    TempFolder temp;
    const ChildTake take (onDiskShim ({ "MOLVANE_SLOW_SYNC_MS=90" }, temp.get(), 32, 8));
    ASSERT_GE (take.recorded, 0) << take.lines.joinIntoString ("\n");
    EXPECT_EQ (take.recorded, 8 * 48000);
    juce::String problem;
    EXPECT_EQ (checkTake (temp.get(), 32, problem), take.recorded) << problem;

    // A chunk (8192 samples) and a pass: not the 2.9 s the syncs take.
    EXPECT_LT (take.mostWaiting, 24000);
    EXPECT_GT (take.finishingMs, 32 * 90); // the closing syncs were slow
}

// 64 tracks at 192 kHz with 10 s of pre-record, on a disk that takes twice
// what the take needs: the pre-record (369 MB) takes longer to write than the
// rings hold (2.7 s), so it must wait for the bandwidth the take leaves over.
// The feeding goes on as a device would, and nothing may be dropped.
TEST (DiskFailure, APreRecordOnADiskTwiceAsFastAsTheTakeDropsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root"; // the real disk's own speed would blur the limit

    constexpr int tracks = 64, rate = 192000, preRecordSeconds = 10, seconds = 6;
    constexpr juce::int64 takeBytesPerSecond = (juce::int64) tracks * rate * RecordingFormat::bytesPerSample;
    SmallDisk disk ("2g");
    ASSERT_TRUE (disk.mounted);

    const ChildTake take (onDiskShim ({ "MOLVANE_WRITE_BYTES_PER_SECOND=" + juce::String (2 * takeBytesPerSecond), "MOLVANE_RECORD_RATE=" + juce::String (rate), "MOLVANE_RECORD_PRE_SECONDS=" + juce::String (preRecordSeconds), "MOLVANE_RECORD_AS_A_DEVICE=1" },
                                      disk.get(),
                                      tracks,
                                      seconds));
    ASSERT_GE (take.recorded, 0) << take.lines.joinIntoString ("\n");
    EXPECT_EQ (take.recorded, (juce::int64) (preRecordSeconds + seconds) * rate);
    EXPECT_EQ (take.dropped, 0) << take.lines[1];

    // What the take left over at STOP was still some 2 s of writing.
    EXPECT_GT (take.finishingMs, 1000) << take.lines[3];

    juce::String problem;
    EXPECT_EQ (checkTake (disk.get(), tracks, problem), take.recorded) << problem;
}

TEST (DiskFailure, AFullDiskCountsErrorsAndKeepsWhatWasWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    SmallDisk disk ("3m");
    ASSERT_TRUE (disk.mounted);

    TakeInProgress take (disk.get(), 4, "Full");
    auto& [engine, device, feeder] = take;

    // Each track's first chunk on the disk, then the rest: 10 s of four
    // tracks is 5.8 MB, far more than the disk holds.
    constexpr int firstChunks = 4 * DiskWriter::chunkSamples * RecordingFormat::bytesPerSample;
    feeder.feed (DiskWriter::chunkSamples);

    for (int waited = 0; engine.figuresOf (DestinationRole::output).bytesWritten < firstChunks && waited < 5000; waited += 10)
        juce::Thread::sleep (10);

    feeder.feed (480000 - DiskWriter::chunkSamples);
    juce::Thread::sleep (100);

    EXPECT_GT (engine.figuresOf (DestinationRole::output).writeErrors, 0);
    EXPECT_LT (engine.figuresOf (DestinationRole::output).bytesWritten, 3 * 1024 * 1024);
    EXPECT_TRUE (engine.isRecording()); // the take goes on; the status shows the errors
    engine.stopRecording();
    engine.waitUntilFinished();

    // A track may go on in a "-2" file with the last moments, written at the
    // stop into the room its failed write left.
    const auto files = disk.get().findChildFiles (juce::File::findFiles, false, "*.wav");

    const auto named = [&] (const juce::String& pattern)
    { return disk.get().findChildFiles (juce::File::findFiles, false, pattern).size(); };

    for (int t = 1; t <= 4; ++t)
        EXPECT_EQ (named ("*_Track_0" + juce::String (t) + ".wav"), 1) << t;

    EXPECT_EQ (files.size(), 4 + named ("*-2.wav"));

    // What a refused write left after the counted samples is cut off again.
    for (const auto& file : files)
        EXPECT_LE (file.getSize(), RiffFile::read (file).riffSize + 8) << file.getFileName();

    juce::Array<juce::File> sorted (files);
    sorted.sort();
    expectIntactPrefixes (sorted, 8192);
}

// The take of the test below: two tracks on a disk that fills and is freed.
static void continueAfterAFullDisk (const juce::String& session, const juce::String& nameTail, int splitMinutes)
{
    SmallDisk disk ("4m");
    ASSERT_TRUE (disk.mounted);
    const auto filler = disk.get().getChildFile ("filler");
    filler.replaceWithData (std::vector<char> (3 * 1024 * 1024).data(), 3 * 1024 * 1024); // about 1 MB stays free

    TakeInProgress take (disk.get(), 2, session, {}, nameTail, splitMinutes);
    auto& [engine, device, feeder] = take;
    TakeJournal journal (engine);
    journal.begin ("a fake device", { disk.get() }, "the test");

    // 4 s of two tracks is 1.15 MB: a write fails on the way.
    feeder.feed (4 * 48000);

    for (int tries = 0; tries < 5000 && engine.figuresOf (DestinationRole::output).writeErrors == 0; ++tries)
        juce::Thread::sleep (1);

    ASSERT_GT (engine.figuresOf (DestinationRole::output).writeErrors, 0);
    feeder.feed (48000); // waits in the ring of a track that failed
    journal.poll (false, 0);
    juce::Thread::sleep (2500); // retries that fail again

    filler.deleteFile();
    juce::Thread::sleep (1500); // a retry comes within a second
    journal.poll (false, 0);
    feeder.feed (48000);
    engine.stopRecording();
    engine.waitUntilFinished();
    journal.written();
    const auto length = feeder.framesFed();
    int filesInAll = 0;

    for (int track = 0; track < 2; ++track)
    {
        SCOPED_TRACE (track + 1);
        const auto files = disk.get().findChildFiles (juce::File::findFiles, false, "*_Track_0" + juce::String (track + 1) + "*.wav");
        ASSERT_GE (files.size(), 1);
        filesInAll += files.size();

        for (const auto& f : files)
        {
            const auto wav = readWav (f);
            EXPECT_TRUE (wav.opened) << f.getFileName();
            EXPECT_GT (wav.samples.size(), 0u) << f.getFileName();
            EXPECT_EQ (runProgram ({ "soxi", "-s", f.getFullPathName() }).trim(), juce::String ((juce::int64) wav.samples.size())) << f.getFileName();
        }

        // The track's time line: its signal everywhere but one stretch of at
        // most a few failed writes, and the last file running to the end.
        bool overlaps = false;
        const auto timeline = trackTimeline (files, overlaps);
        EXPECT_FALSE (overlaps);
        ASSERT_EQ ((juce::int64) timeline.size(), length);
        juce::int64 lostFrom = -1, lostTo = -1;

        for (juce::int64 p = 0; p < length; ++p)
        {
            if (! timeline[(size_t) p].has_value())
            {
                lostFrom = lostFrom < 0 ? p : lostFrom;
                EXPECT_TRUE (lostTo < 0 || lostTo == p) << "a second lost stretch at " << p;
                lostTo = p + 1;
                continue;
            }

            ASSERT_EQ (*timeline[(size_t) p], TestSignal::value24 (track, p)) << "position " << p;
        }

        EXPECT_EQ (lostFrom < 0, files.size() == 1) << "a track goes on in a new file exactly when it lost a write";
        EXPECT_LE (lostTo - lostFrom, 4 * DiskWriter::chunkSamples);
    }

    EXPECT_GT (filesInAll, 2);

    // Each track lost one stretch: one failed write each, however many retries.
    EXPECT_LE (engine.figuresOf (DestinationRole::output).writeErrors, 2);

    // The log says which folder failed, when it wrote again, and where the
    // tracks went on.
    const auto log = settledText (disk.get().getChildFile (engine.getTake().takeStem + ".log"));
    EXPECT_TRUE (log.contains ("output folder failing: ")) << log;
    EXPECT_TRUE (log.contains ("output folder writing again")) << log;

    juce::StringArray continued;

    for (const auto& file : disk.get().findChildFiles (juce::File::findFiles, false, "*-2.wav"))
        continued.add (file.getFileName());

    auto named = juce::StringArray::fromTokens (log.fromFirstOccurrenceOf ("tracks went on after failed writes in ", false, false).upToFirstOccurrenceOf ("\n", false, false), ",", {});
    named.trim();
    continued.sort (false);
    named.sort (false);
    EXPECT_EQ (named, continued) << log;
}

// A disk that fills during a take and is freed again: each track closes its
// file at the failed write, and once writing works again it goes on in a new
// file placed at its true position in the take. Only the failed writes are
// lost; every file left behind is valid. Also with names as long as a file
// name may be, in parts: the new file's name ("-2") still fits.
TEST (DiskFailure, AFullDiskFreedAgainContinuesEachTrackInANewFileInItsPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    const struct
    {
        const char* session;
        juce::String nameTail;
        int splitMinutes;
    } cases[] = {
        { "Freed", {}, 0 },
        { "A_festival_main_stage_Saturday_night_headliner_with_the_full_orchestra_and_choir_on_the_long_session_name", "_" + juce::String::repeatedString ("long_track_name_", 14), 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.session);
        continueAfterAFullDisk (c.session, c.nameTail, c.splitMinutes);
    }
}

// A file system that takes names of at most 143 bytes (an encrypted home
// folder): long session and track names, in parts, still give every track its
// files, and a continuation file's name fits as well.
TEST (DiskFailure, LongNamesFitAFileSystemThatTakesShorterOnes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FUSE file system needs root";

    constexpr int nameMax = 143;
    HangingDisk disk (nameMax);
    ASSERT_TRUE (disk.mounted);
    const juce::String session ("A_festival_main_stage_Saturday_night_headliner_with_the_full_orchestra_and_choir");
    TakeInProgress take (disk.get(), 3, session, {}, "_" + juce::String::repeatedString ("long_track_name_", 8), 60);
    take.feeder.feed (48000);
    take.engine.stopRecording();
    take.engine.waitUntilFinished();
    EXPECT_EQ (take.engine.figuresOf (DestinationRole::output).writeErrors, 0);

    const auto files = disk.get().findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 3);
    expectIntactPrefixes (files, 48000);

    for (const auto& file : files)
    {
        EXPECT_LE ((int) file.getFileName().getNumBytesAsUTF8(), nameMax) << file.getFileName();
        EXPECT_LE ((int) FileNames::continuationOf (file.getFileName(), 2, take.engine.getTake().maxNameBytes).getNumBytesAsUTF8(), nameMax);
    }
}

// A take's log on a disk that fills, one page short of full: the lines that
// do not fit are kept, never cut mid-line, and written once there is room.
TEST (DiskFailure, ATakesLogOnAFullDiskIsCompletedLineByLineOnceThereIsRoom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    SmallDisk disk ("1m");
    ASSERT_TRUE (disk.mounted);
    const auto filler = disk.get().getChildFile ("filler");
    const auto room = disk.get().getBytesFreeOnVolume() - 4096;
    filler.replaceWithData (std::vector<char> ((size_t) room).data(), (size_t) room);

    const auto file = disk.get().getChildFile ("take.log");
    juce::String expected;

    {
        TakeTextFile log;
        ASSERT_TRUE (log.create ({ disk.get() }, file.getFileName()));

        for (int i = 0; i < 100; ++i)
        {
            const auto line = "line " + juce::String (i) + " " + juce::String::repeatedString ("x", 60) + "\n";
            log.addText (line);
            expected += line;
        }

        juce::Thread::sleep (500);
        const auto whileFull = file.loadFileAsString();
        EXPECT_LT (whileFull.length(), expected.length());
        EXPECT_TRUE (expected.startsWith (whileFull));
        EXPECT_TRUE (whileFull.isEmpty() || whileFull.endsWithChar ('\n')) << whileFull.getLastCharacters (80);

        filler.deleteFile();
    } // ended: the copy goes on until it has written everything

    for (int waited = 0; waited < 5000 && file.getSize() < expected.length(); waited += 50)
        juce::Thread::sleep (50);

    EXPECT_EQ (file.loadFileAsString(), expected);
}

TEST (DiskFailure, SavingAProjectOntoAFullDiskFailsAndKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    SmallDisk disk ("256k");
    ASSERT_TRUE (disk.mounted);

    const auto projectFile = disk.get().getChildFile ("gig.molvane");
    ASSERT_TRUE (ProjectDef::makeDefault (1).saveToFile (projectFile));
    const auto saved = projectFile.loadFileAsString();

    {
        juce::FileOutputStream filler (disk.get().getChildFile ("filler"));
        juce::HeapBlock<char> zeros (4096, true);

        while (filler.write (zeros, 4096))
            ;
    }

    auto big = ProjectDef::makeDefault (128);
    EXPECT_FALSE (big.saveToFile (projectFile));
    EXPECT_EQ (big.file, juce::File());
    EXPECT_EQ (projectFile.loadFileAsString(), saved);
}

// A mirror on a drive that fills mid-take: the output folder's files are
// complete and exact, the mirror's valid up to where it filled, and only the
// mirror reports errors.
TEST (Mirror, AMirrorThatFillsUpCostsTheOutputFolderNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    SmallDisk disk ("3m");
    ASSERT_TRUE (disk.mounted);
    TempFolder output;

    TakeInProgress take (output.get(), 8, "Full", disk.get());
    auto& [engine, device, feeder] = take;

    // 5 s of eight tracks is 5.8 MB: far more than the mirror holds.
    feeder.feed (5 * 48000);
    engine.stopRecording();
    engine.waitUntilFinished();

    EXPECT_EQ (engine.figuresOf (DestinationRole::output).writeErrors, 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
    EXPECT_GT (engine.figuresOf (DestinationRole::mirror).writeErrors, 0);
    juce::String problem;
    EXPECT_EQ (checkTake (output.get(), 8, problem), feeder.framesFed()) << problem;

    juce::Array<juce::File> mirrored (disk.get().findChildFiles (juce::File::findFiles, false, "*.wav"));
    mirrored.sort();
    EXPECT_GE (mirrored.size(), 1);
    expectIntactPrefixes (mirrored, 0);
}

// A mirror that stops taking anything (its folder cannot be made): its rings
// fill and it alone drops, counted; the output folder's take is whole.
TEST (Mirror, AMirrorThatTakesNothingDropsOnlyItsOwnSamples)
{
    TempFolder output, elsewhere;
    const auto blocker = elsewhere.get().getChildFile ("blocker");
    blocker.replaceWithText ("x");

    TakeInProgress take (output.get(), 2, "Stuck", blocker.getChildFile ("mirror"));
    auto& [engine, device, feeder] = take;
    feeder.feed (12 * 48000); // more than a ring holds

    EXPECT_GT (engine.figuresOf (DestinationRole::mirror).droppedSamples, 0);
    engine.stopRecording();
    engine.waitUntilFinished();

    // Counted by the disk thread, which may not have come to the mirror yet
    // when the feeding ends on a busy machine: looked at once it is done.
    EXPECT_GT (engine.figuresOf (DestinationRole::mirror).writeErrors, 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).writeErrors, 0);
    juce::String problem;
    EXPECT_EQ (checkTake (output.get(), 2, problem), feeder.framesFed()) << problem;
}

// A mirror far slower than the take (every write there waits 50 ms) never
// holds back the output folder, nor the next take, which starts once the
// output folder has its files, without the mirror; in the end both hold the
// same files.
TEST (Mirror, ASlowMirrorNeverHoldsBackTheOutputFolderAndEndsIdentical)
{
    TempFolder primary, mirror;
    const ChildTake take (onDiskShim ({ "MOLVANE_SLOW_WRITE_MS=50", "MOLVANE_SLOW_WRITE_DIR=" + mirror.get().getFullPathName(), "MOLVANE_RECORD_MIRROR=" + mirror.get().getFullPathName() }, primary.get(), 16, 4));
    ASSERT_GE (take.recorded, 0) << take.lines.joinIntoString ("\n");
    EXPECT_EQ (take.recorded, 4 * 48000);
    juce::String problem;
    EXPECT_EQ (checkTake (primary.get(), 16, problem), take.recorded) << problem;
    EXPECT_GT (take.finishingMs, 10000); // the mirror was slow
    EXPECT_LT (take.secondStartMs, 1000);
    EXPECT_TRUE (take.lines[2].endsWith ("without the mirror")) << take.lines[2];
    expectIdenticalFolders (primary.get(), mirror.get());
}
