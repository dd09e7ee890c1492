// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Takes left open by a killed program, mended when the recorder looks again.
#include "engine/wav/WavRecovery.h"
#include "session/RecorderSession.h"
#include "session/TakeRecovery.h"
#include "support/KilledTake.h"
#include "support/MessageLoop.h"
#include "support/RiffReader.h"
#include "support/TestFiles.h"
#include "support/TestSignal.h"
#include "support/WaveBytes.h"
#include "ui/RecorderComponent.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <regex>

namespace
{
/** A mono 24-bit wave file made byte by byte: its header counts `declared`
    samples, its data holds `actual` (and `partial` bytes of one more), and a
    closed one has an iXML chunk after its data. */
juce::MemoryBlock makeWave (bool rf64, int declared, int actual, int partial, bool closed)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (juce::int64) declared * 3;
    writeWaveHead (out, rf64, 4 + 36 + 24 + 8 + dataBytes + (dataBytes & 1), dataBytes);

    for (int i = 0; i < actual; ++i)
    {
        const auto v = TestSignal::value24 (0, i);
        out.writeByte ((char) v);
        out.writeByte ((char) (v >> 8));
        out.writeByte ((char) (v >> 16));
    }

    out.writeRepeatedByte (7, (size_t) partial);

    if (closed)
    {
        if ((dataBytes & 1) != 0)
            out.writeByte (0);

        out.write ("iXML", 4);
        out.writeInt (4);
        out.write ("<x/>", 4);
    }

    return out.getMemoryBlock();
}

std::vector<int> firstSamples (int count)
{
    std::vector<int> v;

    for (int i = 0; i < count; ++i)
        v.push_back (TestSignal::value24 (0, i));

    return v;
}

// As a take left open looks when the recorder looks again: written to a while ago.
void age (const juce::File& folder)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
}

juce::String checksum (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return juce::MD5 (data).toHexString();
}
} // namespace

TEST (Recovery, HeadersComeUpToEveryCompleteSampleAndClosedFilesStayAsTheyAre)
{
    struct Case
    {
        const char* what;
        bool rf64;
        int declared, actual, partial;
        bool closed;
        int added;
    };

    const Case cases[] = {
        { "RIFF left open", false, 100, 250, 0, false, 150 },
        { "RIFF with part of a sample", false, 100, 250, 2, false, 150 },
        { "RIFF with an odd count", false, 101, 251, 0, false, 150 },
        { "RF64 left open", true, 100, 250, 1, false, 150 },
        { "RIFF counting all", false, 250, 250, 0, false, 0 },
        { "RIFF closed with chunks after its data", false, 251, 251, 0, true, 0 },
        { "RF64 closed with chunks after its data", true, 250, 250, 0, true, 0 },
    };

    TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = temp.get().getChildFile (juce::String (c.what).replaceCharacter (' ', '_') + ".wav");
        const auto bytes = makeWave (c.rf64, c.declared, c.actual, c.partial, c.closed);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto before = checksum (file);

        const auto result = WavRecovery::recover (file);
        EXPECT_TRUE (result.isWave);
        EXPECT_EQ (result.samplesAdded, c.added);
        EXPECT_EQ (file.getSize(), (juce::int64) bytes.getSize()); // nothing cut off

        if (c.added == 0)
        {
            EXPECT_EQ (checksum (file), before);
        }

        // Every complete sample counts, by our reader, JUCE's and sox's.
        const auto riff = RiffFile::read (file);
        ASSERT_NE (riff.find ("data"), nullptr);
        EXPECT_EQ (riff.find ("data")->size, (juce::int64) c.actual * 3);
        EXPECT_EQ (readWav (file).samples, firstSamples (c.actual));
        EXPECT_EQ (runProgram ({ "soxi", "-s", file.getFullPathName() }).trim(), juce::String (c.actual));

        // A second look changes nothing.
        const auto after = checksum (file);
        EXPECT_EQ (WavRecovery::recover (file).samplesAdded, 0);
        EXPECT_EQ (checksum (file), after);
    }

    const auto notWave = temp.get().getChildFile ("notes.wav");
    notWave.replaceWithText ("not a wave file at all, but named like one");
    EXPECT_FALSE (WavRecovery::recover (notWave).isWave);
    EXPECT_EQ (notWave.loadFileAsString(), "not a wave file at all, but named like one");
}

// A recording killed with SIGKILL: every file comes up to all it holds, the
// log says so, the user is told once, and a second look finds nothing.
TEST (Recovery, AKilledTakeIsMendedOnceAndOtherReadersAgree)
{
    TempFolder temp;
    ASSERT_GT (recordUntilKilled (temp.get(), 8, 2600), 0.0);

    // The child writes no log: one stands in for the session's, without its last line.
    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 8);
    const auto stem = files[0].getFileName().upToLastOccurrenceOf ("_Track_", false, false);
    const auto log = temp.get().getChildFile (stem + ".log");
    log.replaceWithText ("Molvane take " + stem + "\n");

    // Files written to in the last seconds belong to a take being written.
    const auto before = checksum (files[0]);
    EXPECT_TRUE (TakeRecovery::recoverFolder (temp.get(), {}).empty());
    EXPECT_EQ (checksum (files[0]), before);
    EXPECT_FALSE (log.loadFileAsString().contains (TakeRecovery::recoveredText));

    age (temp.get());
    const auto found = TakeRecovery::recoverFolder (temp.get(), {});
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].name, stem);
    EXPECT_GE (found[0].files, 1);
    EXPECT_GT (found[0].secondsAdded, 0.0);
    EXPECT_LT (found[0].secondsAdded, 1.5); // the header was at most a second behind
    EXPECT_TRUE (std::regex_match (TakeRecovery::describe (found[0]).toStdString(), std::regex ("Recovered take " + stem.toStdString() + ": [1-8] files?, [01]\\.[0-9] s added")))
        << TakeRecovery::describe (found[0]);
    EXPECT_TRUE (log.loadFileAsString().contains (TakeRecovery::recoveredText));

    juce::StringArray sums;

    for (int t = 0; t < files.size(); ++t)
    {
        SCOPED_TRACE (files[t].getFileName());
        const auto riff = RiffFile::read (files[t]);
        EXPECT_EQ (riff.problem, "");
        const auto wav = readWav (files[t]);
        const auto samples = juce::String ((juce::int64) wav.samples.size());
        EXPECT_EQ ((juce::int64) wav.samples.size() * 3, riff.find ("data")->size);
        EXPECT_EQ (runProgram ({ "soxi", "-s", files[t].getFullPathName() }).trim(), samples);
        EXPECT_EQ (runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream=duration_ts", "-of", "csv=p=0", files[t].getFullPathName() }).trim(), samples);

        for (size_t i = 0; i < wav.samples.size(); ++i)
            ASSERT_EQ (wav.samples[i], TestSignal::value24 (t, (juce::int64) i)) << "sample " << i;

        sums.add (checksum (files[t]));
    }

    EXPECT_TRUE (TakeRecovery::recoverFolder (temp.get(), {}).empty());

    for (int t = 0; t < files.size(); ++t)
        EXPECT_EQ (checksum (files[t]), sums[t]);
}

// The recorder screen looks when it opens and when a folder is chosen, and
// tells what it mended in its notice, without a question.
TEST (Recovery, TheScreenTellsOnceWithoutAsking)
{
    TempFolder temp;
    const auto bytes = makeWave (false, 100, 24100, 0, false);
    temp.get().getChildFile ("Gig_20261213_200000_Kick.wav").replaceWithData (bytes.getData(), bytes.getSize());
    temp.get().getChildFile ("Gig_20261213_200000.log").replaceWithText ("Molvane take Gig_20261213_200000\n");
    age (temp.get());

    juce::AudioDeviceManager deviceManager;
    RecorderSession session (deviceManager);
    RecorderComponent screen (session);
    auto notice = [&screen]
    { return dynamic_cast<juce::Label*> (screen.findChildWithID ("noticeLabel"))->getText(); };

    session.setOutputDirectory (temp.get());
    EXPECT_TRUE (pumpUntil ([&]
                            { return notice().isNotEmpty(); }));
    EXPECT_EQ (notice(), "Recovered take Gig_20261213_200000: 1 file, 0.5 s added");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The next screen finds nothing to tell.
    RecorderComponent next (session);
    pump (500);
    EXPECT_EQ (dynamic_cast<juce::Label*> (next.findChildWithID ("noticeLabel"))->getText(), "");
}
