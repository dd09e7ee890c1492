// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DiskWriter.h"
#include "engine/FileNames.h"
#include "engine/RecorderEngine.h"
#include "support/DiskRig.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <regex>

TEST (DiskWriter, ATakeOf1000SamplesHoldsExactlyThose)
{
    // A rig at 48 kHz with one track, "Kick In", reading input channel 0; the 1000 fed samples are
    // fewer than one chunk, so nothing is written until the capture ends.
    DiskRig rig (48000.0, 1000, 1, projectWith ({ { "Kick In", 0, true } }));
    auto take = rig.engine.beginCapture (rig.settings); // rings fill without the engine's own writer
    rig.feeder.feed (1000);

    // The writer takes ownership of the take that beginCapture returned, so this test drives the
    // disk thread itself, apart from the engine's usual stop path.
    DiskWriter writer (std::move (take));
    writer.startThread();
    juce::Thread::sleep (50);
    EXPECT_EQ (writer.getBytesWritten(), 0); // less than a chunk waits for the stop

    // The capture is ended before the thread is stopped, so the writer's last pass still finds the
    // 1000 leftover samples and writes them; stopThread waits up to 5 s for that pass.
    rig.engine.endCapture();
    writer.stopThread (5000);
    // 1000 samples of one 24-bit track at 3 bytes each give 3000 bytes.
    EXPECT_EQ (writer.getBytesWritten(), 3000);
    EXPECT_EQ (writer.getWriteErrors(), 0);

    const auto files = rig.temp.wavFiles();
    ASSERT_EQ (files.size(), 1);
    // The name is the session "Gig", an 8-digit date, a 6-digit time, then the track name with its
    // space turned into "_".
    EXPECT_TRUE (files[0].getFileName().matchesWildcard ("Gig_"
                                                         "????????_??????_Kick_In.wav",
                                                         false))
        << files[0].getFileName();

    const auto wav = readWav (files[0]);
    ASSERT_TRUE (wav.opened);
    EXPECT_EQ (wav.bitsPerSample, 24u);
    EXPECT_EQ (wav.numChannels, 1u);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    // Track 0's signal from sample 0 on, 1000 samples long, with nothing added or missing.
    EXPECT_EQ (wav.samples, DiskRig::expected (0, 0, 1000));
}

TEST (DiskWriter, TwentyFourBitInputIsWrittenBitForBitAndLouderInputClips)
{
    // What each float becomes in the file: a 24-bit source (k / 2^23) comes back
    // as k, rounding is to nearest, and anything beyond full scale clips.
    const std::vector<std::pair<float, int>> cases {
        { 8388607.0f / 8388608.0f, 8388607 },
        { -1.0f, -8388608 },
        { 1.0f, 8388607 },
        { 1.5f, 8388607 },
        { -3.0f, -8388608 },
        { 0.5f, 4194304 },
        { -4194305.0f / 8388608.0f, -4194305 },
        { 0.4f / 8388608.0f, 0 },
        { 0.6f / 8388608.0f, 1 },
        { -0.6f / 8388608.0f, -1 },
        { 0.0f, 0 },
    };

    // A block size of 1 lets the feeder's lambda below turn each frame index into one entry of the
    // cases table, so sample i of the file holds the result of cases[i].
    DiskRig rig (48000.0, 1, 1, projectWith ({ { "A", 0, true } }));
    EngineFeeder feeder (rig.engine, 1, 1, [&cases] (int, juce::int64 frame)
                         { return cases[(size_t) frame].first; });
    rig.start();
    feeder.feed ((juce::int64) cases.size());
    // Stopping and waiting until the writer has finished comes before the read, so the file's
    // header and length are final.
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    const auto wav = readWav (rig.temp.wavFiles()[0]);
    ASSERT_EQ (wav.samples.size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (wav.samples[i], cases[i].second) << "input " << cases[i].first;
}

// Each of the ten characters in `unsafe` goes into one track name, "<digit><char>x"; the expected
// list shows every one of them replaced by "_".
TEST (DiskWriter, FileNamesAreSafeEvenForAHostileSessionName)
{
    const char* unsafe = " /\\:*?\"<>|";
    std::vector<TrackDef> tracks;

    for (int i = 0; i < 10; ++i)
        tracks.push_back ({ juce::String (i) + juce::String::charToString ((juce::juce_wchar) (juce::uint8) unsafe[i]) + "x", 0, true });

    tracks.push_back ({ "Vox 1/2", 0, true });
    // The expected names show how the clash is resolved: the second "Vox 1/2" gets its 1-based
    // track number appended ("_12"), and the empty name becomes "Ch_13".
    tracks.push_back ({ "Vox 1/2", 0, true }); // the same name twice still gives two files
    tracks.push_back ({ "", 0, true });

    // Session names that look like paths must not place any file outside the take folder.
    for (const auto* session : { "../../x", "a/b", "C:\\evil" })
    {
        SCOPED_TRACE (session);
        DiskRig rig (48000.0, 512, 1, projectWith (tracks, session));
        rig.record (2048);

        juce::StringArray names;
        for (const auto& f : rig.temp.get().findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        {
            // The search is recursive, so any subfolder made from a "/" or "\" in a name would
            // show up here with a different parent.
            EXPECT_EQ (f.getParentDirectory(), rig.temp.get()) << f.getFullPathName();
            // The regex strips everything up to and including the "_YYYYMMDD_HHMMSS_" stamp, which
            // leaves only the track part to compare.
            names.add (std::regex_replace (f.getFileName().toStdString(), std::regex (R"(^.*_\d{8}_\d{6}_)"), ""));
        }

        names.sort (false);
        EXPECT_EQ (names.joinIntoString (","),
                   "0_x.wav,1_x.wav,2_x.wav,3_x.wav,4_x.wav,5_x.wav,6_x.wav,7_x.wav,8_x.wav,9_x.wav,Ch_13.wav,Vox_1_2.wav,Vox_1_2_12.wav");
        EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).writeErrors, 0);

        const auto first = rig.temp.wavFiles()[0].getFileName();
        EXPECT_TRUE (first.startsWith (FileNames::makeSafe (session) + "_")) << first;
    }
}

// Both tracks record, but only track A's first-choice names are blocked.
TEST (DiskWriter, ATakeNeverOverwritesOrAppendsToAnExistingFile)
{
    DiskRig rig (48000.0, 512, 2, projectWith ({ { "A", 0, true }, { "B", 1, true } }));

    // Whatever second the take starts in, its first-choice names are taken.
    juce::StringArray blockers;
    // Names are blocked for the current second and the next three, so the block still holds if the
    // take starts a few seconds after this line runs.
    const auto now = juce::Time::getCurrentTime();

    for (int s = 0; s < 4; ++s)
    {
        const auto name = "Gig_" + (now + juce::RelativeTime::seconds (s)).formatted ("%Y%m%d_%H%M%S") + "_A.wav";
        rig.temp.get().getChildFile (name).replaceWithText ("earlier take");
        blockers.add (name);
    }

    rig.record (4096);

    for (const auto& name : blockers)
        EXPECT_EQ (rig.temp.get().getChildFile (name).loadFileAsString(), "earlier take");

    // The pattern finds both tracks' files with "-2" after the stamp, B's included, so the whole
    // take moves to the new name, not just the track whose name was taken.
    const auto takeFiles = rig.temp.get().findChildFiles (juce::File::findFiles, false, "Gig_*-2_*.wav");
    ASSERT_EQ (takeFiles.size(), 2);

    for (const auto& f : takeFiles)
        EXPECT_EQ (readWav (f).samples.size(), 4096u);

    EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).writeErrors, 0);
}

TEST (DiskWriter, EverySessionNameGetsItsOwnFilesEvenWithSeparatorsOrTooLong)
{
    // "," and ";" would split a wildcard pattern: the same-second check must
    // still see the earlier take.
    {
        DiskRig rig (48000.0, 512, 1, projectWith ({ { "A", 0, true } }, "Gig, Live; 1"));
        const auto now = juce::Time::getCurrentTime();

        // The blockers use the name the take would make: spaces turn into "_" while "," and ";"
        // stay in the file name.
        for (int s = 0; s < 4; ++s)
            rig.temp.get().getChildFile ("Gig,_Live;_1_" + (now + juce::RelativeTime::seconds (s)).formatted ("%Y%m%d_%H%M%S") + "_A.wav").replaceWithText ("earlier take");

        rig.record (1024);
        EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).writeErrors, 0);
        const auto files = rig.temp.get().findChildFiles (juce::File::findFiles, false, "*-2_A.wav");
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (readWav (files[0]).samples.size(), 1024u);
    }

    // Names far beyond the 255 bytes a file name may have (two-byte characters
    // in the session), two tracks alike for their first 250 characters, split on.
    {
        const auto longName = juce::String::repeatedString ("x", 250);
        // Each track name is 251 characters and the session is 200 "é", which is 400 bytes in
        // UTF-8; the 100 Hz rate keeps the take small.
        DiskRig rig (100.0, 512, 2, projectWith ({ { longName + "1", 0, true }, { longName + "2", 1, true } }, juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 200)));
        // Splitting puts "_part001" into each name, so the shortening must keep the part suffix
        // and still leave the two track names apart.
        rig.settings.splitMinutes = 60;
        rig.record (1024);
        EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).writeErrors, 0);

        const auto files = rig.temp.wavFiles();
        ASSERT_EQ (files.size(), 2);
        EXPECT_NE (files[0].getFileName(), files[1].getFileName());

        for (const auto& f : files)
        {
            EXPECT_LE (f.getFileName().getNumBytesAsUTF8(), 255u) << f.getFileName();
            EXPECT_TRUE (f.getFileName().contains ("_part001_xxxx")) << f.getFileName();
            EXPECT_EQ (readWav (f).samples.size(), 1024u);
        }
    }
}

TEST (DiskWriter, SplitPartsAreNumberedAndTheirTimeReferencesLineUp)
{
    // 60 minutes at 100 Hz: 360000 samples, so each full part holds 44 chunks.
    DiskRig rig (100.0, 512, 2, projectWith ({ { "L", 1, true }, { "R", 0, true } }, "Long"));
    rig.settings.splitMinutes = 60;
    rig.start();
    // The first part is numbered 1 from the start.
    EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).segmentIndex, 1);

    // 900000 samples at 100 Hz is 2.5 hours, or three 60-minute parts. A full part is 44 chunks of
    // 8192 samples, 360448 samples, the first chunk boundary past 360000; so the third part holds
    // 900000 − 720896 = 179104.
    rig.feeder.feed (900000);
    rig.waitUntilDrained (2);
    EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).segmentIndex, 3);
    EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).writeErrors, 0);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    const auto total = rig.feeder.framesFed();
    const juce::int64 fullPart = 44 * DiskWriter::chunkSamples;

    // Track L reads input channel 1 and R reads channel 0, so each file must carry its channel's
    // signal whatever the track order.
    for (const auto& [track, channel] : { std::pair { "L", 1 }, std::pair { "R", 0 } })
    {
        SCOPED_TRACE (track);
        const auto parts = rig.temp.get().findChildFiles (juce::File::findFiles, false, juce::String ("Long_*_part00?_") + track + ".wav");
        ASSERT_EQ (parts.size(), 3);

        juce::Array<juce::File> sorted (parts);
        sorted.sort();
        juce::int64 offset = 0;

        for (int p = 0; p < 3; ++p)
        {
            EXPECT_TRUE (sorted[p].getFileName().contains ("_part00" + juce::String (p + 1) + "_"));
            const auto wav = readWav (sorted[p]);
            // Each part's time reference is the number of samples in the parts before it: 0,
            // 360448, then 720896.
            EXPECT_EQ (wav.metadata["bwav time reference"], juce::String (offset));
            EXPECT_EQ ((juce::int64) wav.samples.size(), p < 2 ? fullPart : total - 2 * fullPart);
            EXPECT_EQ (wav.samples, DiskRig::expected (channel, offset, (juce::int64) wav.samples.size()));
            offset += (juce::int64) wav.samples.size();
        }
    }

    // Above 999 parts the number widens past three digits; with splitting off there is no suffix.
    EXPECT_EQ (FileNames::partSuffix (1000, true), "_part1000");
    EXPECT_EQ (FileNames::partSuffix (7, false), "");
}

TEST (DiskWriter, DroppedBlocksBecomeSilenceInTheirPlace)
{
    struct Case
    {
        const char* what;
        int blocksAfterDrop;
    };

    for (const auto& c : { Case { "gap in the middle", 40 }, Case { "gap at the end", 0 } })
    {
        SCOPED_TRACE (c.what);
        constexpr int block = 512;
        DiskRig rig (48000.0, block, 2, projectWith ({ { "A", 0, true }, { "B", 1, true } }));

        // The rings fill while no disk thread runs yet, then 10 blocks are dropped.
        auto take = rig.engine.beginCapture (rig.settings);
        // The number of whole blocks that fit into a ring before any disk thread drains it.
        const int fitting = TrackRingBuffer::maxFill / block;
        rig.feeder.feed ((juce::int64) fitting * block);
        // These 10 blocks find the rings full; the check below confirms that all 5120 samples are
        // counted as dropped.
        rig.feeder.feed (10 * block, true);
        ASSERT_EQ (rig.engine.droppedSamples (0), 10 * block);

        DiskWriter writer (std::move (take));
        writer.startThread();
        // In the "gap at the end" case nothing follows the drop, yet the file must still end with
        // the 5120 samples of silence.
        rig.feeder.feed ((juce::int64) c.blocksAfterDrop * block);
        rig.engine.endCapture();
        writer.stopThread (5000);
        EXPECT_EQ (writer.getWriteErrors(), 0);

        const auto files = rig.temp.wavFiles();
        ASSERT_EQ (files.size(), 2);

        for (int slot = 0; slot < 2; ++slot)
        {
            const auto wav = readWav (files[slot]);
            ASSERT_EQ ((juce::int64) wav.samples.size(), rig.feeder.framesFed());

            auto expected = DiskRig::expected (slot, 0, rig.feeder.framesFed());
            // The expected signal with the dropped stretch zeroed in place, so every later sample
            // keeps its true position.
            std::fill (expected.begin() + fitting * block, expected.begin() + (fitting + 10) * block, 0);
            EXPECT_TRUE (wav.samples == expected);
        }
    }
}

// A device that starts at another rate ends the take; what the rings still
// hold (here less than one write, which waits for the final pass) is written.
TEST (DiskWriter, ATakeEndedByADeviceAtAnotherRateKeepsWhatItCaptured)
{
    DiskRig rig (48000.0, 512, 2, projectWith ({ { "A", 0, true }, { "B", 1, true } }));
    rig.start();
    rig.feeder.feed (4096);

    // The same engine now sees a device at 96 kHz, twice the take's rate.
    FakeAudioDevice faster (96000.0, 512, 2);
    rig.engine.audioDeviceAboutToStart (&faster);
    // The rate change alone ends the take, with no stopRecording call.
    EXPECT_FALSE (rig.engine.isRecording());
    // The 4096 samples per track are less than one chunk; they reach the files only in the final
    // pass, which this waits for.
    rig.engine.waitUntilFinished();

    const auto files = rig.temp.wavFiles();
    ASSERT_EQ (files.size(), 2);

    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ (readWav (files[slot]).samples, DiskRig::expected (slot, 0, 4096)) << slot;
}

TEST (DiskWriter, AFileThatCannotBeOpenedCountsAsAnErrorAtOnce)
{
    // Tracks A and B both read channel 0 and are marked true, C is not; the count of 2 below shows
    // that only A and B try to open a file.
    DiskRig rig (48000.0, 512, 1, projectWith ({ { "A", 0, true }, { "B", 0, true }, { "C", 0, false } }));
    const auto blocker = rig.temp.get().getChildFile ("blocker");
    blocker.replaceWithText ("x");
    // The output folder would sit under a plain file, so it cannot be created and every open
    // fails.
    rig.settings.folder = blocker.getChildFile ("out");

    rig.start();

    // Polls for up to about 2 s until both failed opens are counted; the test name says they are
    // counted at once, without waiting for data.
    for (int tries = 0; tries < 2000 && rig.engine.figuresOf (DestinationRole::output).writeErrors < 2; ++tries)
        juce::Thread::sleep (1);

    EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).writeErrors, 2);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();
}

TEST (DiskWriter, BroadcastWaveFieldsReadTheSameInJuceAndFfprobeAndSoxReadsTheSamples)
{
    // The rig is given the frame rate "29.97"; it comes back in the description and the coding
    // history.
    DiskRig rig (48000.0, 480, 2, projectWith ({ { "Kick In", 1, true } }, "Gig", "29.97"));
    rig.record (4800);

    const auto files = rig.temp.wavFiles();
    ASSERT_EQ (files.size(), 1);
    const auto wav = readWav (files[0]);
    const auto& meta = wav.metadata;

    EXPECT_EQ (meta["bwav description"], "Molvane session: Gig | Frame rate: 29.97 fps");
    EXPECT_EQ (meta["bwav originator"], "Molvane");
    EXPECT_EQ (meta["bwav originator ref"], "Gig");
    EXPECT_TRUE (std::regex_match (meta["bwav origination date"].toStdString(), std::regex (R"(\d{4}-\d\d-\d\d)")));
    EXPECT_TRUE (std::regex_match (meta["bwav origination time"].toStdString(), std::regex (R"(\d\d:\d\d:\d\d)")));
    EXPECT_EQ (meta["bwav time reference"], "0");
    EXPECT_EQ (meta["bwav coding history"], "Molvane; sampleRate=48000; bitDepth=24; frameRate=29.97fps");

    // ffprobe must report the same BWF fields under its own tag names, as compared below.
    const auto probe = juce::JSON::parse (runProgram ({ "ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", files[0].getFullPathName() }));
    const auto tags = probe["format"]["tags"];
    ASSERT_TRUE (tags.isObject()) << "ffprobe gave no tags";
    EXPECT_EQ (tags["comment"].toString(), meta["bwav description"]);
    EXPECT_EQ (tags["encoded_by"].toString(), meta["bwav originator"]);
    EXPECT_EQ (tags["originator_reference"].toString(), meta["bwav originator ref"]);
    EXPECT_EQ (tags["date"].toString(), meta["bwav origination date"]);
    EXPECT_EQ (tags["creation_time"].toString(), meta["bwav origination time"]);
    EXPECT_EQ (tags["time_reference"].toString(), "0");
    EXPECT_EQ (tags["coding_history"].toString().trim(), meta["bwav coding history"]);

    const auto stream = probe["streams"][0];
    EXPECT_EQ (stream["codec_name"].toString(), "pcm_s24le");
    EXPECT_EQ (stream["sample_rate"].toString(), "48000");
    EXPECT_EQ ((int) stream["channels"], 1);

    // sox decodes the same 24-bit samples (as 32-bit, shifted up by 8).
    juce::ChildProcess sox;
    // sox writes the samples to its standard output as raw signed 32-bit integers, which this loop
    // collects.
    ASSERT_TRUE (sox.start ({ "sox", files[0].getFullPathName(), "-t", "s32", "-" }));
    juce::MemoryBlock raw;
    juce::MemoryOutputStream out (raw, false);
    char buffer[4096];
    for (int n; (n = sox.readProcessOutput (buffer, sizeof (buffer))) > 0;)
        out.write (buffer, (size_t) n);
    out.flush();
    sox.waitForProcessToFinish (10000);

    // 4800 samples of one channel at 4 bytes each.
    ASSERT_EQ (raw.getSize(), 4800u * 4u);
    const auto* ints = static_cast<const juce::int32*> (raw.getData());

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (ints[i] >> 8, TestSignal::value24 (1, i)) << "sample " << i;

    EXPECT_EQ (wav.samples, DiskRig::expected (1, 0, 4800));
}
