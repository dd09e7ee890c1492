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
/** What follows a byte-built file's samples. */
enum class Tail
{
    nothing,
    chunks, // an iXML chunk, counted by the RIFF size: a closed file
    uncountedChunks, // the same, not yet counted: closed just before a power cut
    cutChunks, // the first bytes of it: killed while it was being appended
    id3Tag, // another program's tag, counted
    oddUnpaddedChunk, // another program's chunk without its pad byte, counted
};

/** A mono 24-bit wave file made byte by byte, bext naming `originator` (none
    when null): its header counts `declared` samples, its data holds `actual`
    (and `partial` bytes of one more), then `tail`. */
juce::MemoryBlock makeWave (bool rf64, int declared, int actual, int partial, Tail tail = Tail::nothing, const char* originator = "Molvane")
{
    const juce::MemoryBlock tails[] = { {}, { "iXML\4\0\0\0<x/>", 12 }, { "iXML\4\0\0\0<x/>", 12 }, { "iXML\4\0\0\0<x", 10 }, { "id3 \6\0\0\0ID3\4\0\0", 14 }, { "abcd\3\0\0\0xyz", 11 } };
    const auto& tailBytes = tails[(int) tail];
    const bool counted = tail != Tail::uncountedChunks && tail != Tail::cutChunks;

    juce::MemoryOutputStream out;
    const auto dataBytes = (juce::int64) declared * 3;
    const auto riffSize = 4 + 36 + 24 + 8 + dataBytes + (dataBytes & 1) + (originator != nullptr ? bextBytes : 0) + (counted ? (juce::int64) tailBytes.getSize() : 0);
    writeWaveHead (out, rf64, riffSize, dataBytes, originator);

    for (int i = 0; i < actual; ++i)
    {
        const auto v = TestSignal::value24 (0, i);
        out.writeByte ((char) v);
        out.writeByte ((char) (v >> 8));
        out.writeByte ((char) (v >> 16));
    }

    out.writeRepeatedByte (7, (size_t) partial);

    if (! tailBytes.isEmpty() && (dataBytes & 1) != 0)
        out.writeByte (0);

    out << tailBytes;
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
/** A take the program left open: 24100 samples, its header counting 100
    (0.5 s short), and its log without an end line. Returns the file. */
juce::File leaveKilledTake (const juce::File& folder)
{
    const auto bytes = makeWave (false, 100, 24100, 0);
    const auto file = folder.getChildFile ("Gig_20261213_200000_Kick.wav");
    file.replaceWithData (bytes.getData(), bytes.getSize());
    folder.getChildFile ("Gig_20261213_200000.log").replaceWithText ("Molvane take Gig_20261213_200000\n");
    return file;
}

inline const char* const recoveredNotice = "Recovered take Gig_20261213_200000: 1 file, 0.5 s added";

/** A session with its screen, told to record into `folder`: the screen's
    notice tells what recovery found there. */
struct ScreenOverFolder
{
    explicit ScreenOverFolder (const juce::File& folder) { session.setOutputDirectory (folder); }

    juce::String notice() const { return dynamic_cast<juce::Label*> (screen.findChildWithID ("noticeLabel"))->getText(); }

    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    RecorderComponent screen { session };
};
} // namespace

// Only a file this program left open gains samples, and never from bytes
// that look like a chunk; a closed file's whole chunks come to be counted.
TEST (Recovery, HeadersComeUpToEveryCompleteSampleAndClosedFilesStayAsTheyAre)
{
    struct Case
    {
        const char* what;
        bool rf64;
        int declared, actual, partial;
        Tail tail;
        const char* originator;
        int added;
        bool changed; // the bytes of the file
    };

    const Case cases[] = {
        { "RIFF left open", false, 100, 250, 0, Tail::nothing, "Molvane", 150, true },
        { "RIFF with part of a sample", false, 100, 250, 2, Tail::nothing, "Molvane", 150, true },
        { "RIFF with an odd count", false, 101, 251, 0, Tail::nothing, "Molvane", 150, true },
        { "RF64 left open", true, 100, 250, 1, Tail::nothing, "Molvane", 150, true },
        { "RIFF counting all", false, 250, 250, 0, Tail::nothing, "Molvane", 0, false },
        { "RIFF closed with chunks after its data", false, 251, 251, 0, Tail::chunks, "Molvane", 0, false },
        { "RF64 closed with chunks after its data", true, 250, 250, 0, Tail::chunks, "Molvane", 0, false },
        { "RIFF closed, its chunks whole but not counted", false, 251, 251, 0, Tail::uncountedChunks, "Molvane", 0, true },
        { "RF64 closed, its chunks whole but not counted", true, 250, 250, 0, Tail::uncountedChunks, "Molvane", 0, true },
        { "RIFF killed while its chunks were appended", false, 250, 250, 0, Tail::cutChunks, "Molvane", 0, false },
        { "RF64 killed while its chunks were appended", true, 251, 251, 0, Tail::cutChunks, "Molvane", 0, false },
        { "another program's file that looks open", false, 100, 250, 0, Tail::nothing, "Other Recorder", 0, false },
        { "a file without bext that looks open", false, 100, 250, 0, Tail::nothing, nullptr, 0, false },
        { "another program's file with an ID3 tag after its data", false, 250, 250, 0, Tail::id3Tag, "Other Recorder", 0, false },
        { "another program's file with an odd unpadded chunk", false, 250, 250, 0, Tail::oddUnpaddedChunk, nullptr, 0, false },
    };

    TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = temp.get().getChildFile (juce::String (c.what).replaceCharacter (' ', '_') + ".wav");
        const auto bytes = makeWave (c.rf64, c.declared, c.actual, c.partial, c.tail, c.originator);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto before = checksum (file);

        const auto result = WavRecovery::recover (file);
        EXPECT_TRUE (result.isWave);
        EXPECT_EQ (result.samplesAdded, c.added);
        EXPECT_EQ (file.getSize(), (juce::int64) bytes.getSize()); // nothing cut off

        EXPECT_EQ (checksum (file) != before, c.changed);

        // What counts, by our reader, JUCE's and sox's: every complete sample
        // of a file left open, and a closed file's whole chunks.
        const auto riff = RiffFile::read (file);
        const auto counted = c.declared + c.added;
        ASSERT_NE (riff.find ("data"), nullptr);
        EXPECT_EQ (riff.find ("data")->size, (juce::int64) counted * 3);
        EXPECT_EQ (readWav (file).samples, firstSamples (counted));
        EXPECT_EQ (runProgram ({ "soxi", "-s", file.getFullPathName() }).trim(), juce::String (counted));

        if (c.tail == Tail::uncountedChunks)
        {
            EXPECT_EQ (riff.riffSize + 8, file.getSize());
        }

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
    const auto early = TakeRecovery::recoverFolder (temp.get(), {});
    EXPECT_TRUE (early.recovered.empty());
    EXPECT_EQ (early.waiting, juce::StringArray { stem });
    EXPECT_EQ (checksum (files[0]), before);
    EXPECT_FALSE (log.loadFileAsString().contains (TakeRecovery::recoveredText));

    age (temp.get());
    const auto found = TakeRecovery::recoverFolder (temp.get(), {}).recovered;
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

    EXPECT_TRUE (TakeRecovery::recoverFolder (temp.get(), {}).recovered.empty());

    for (int t = 0; t < files.size(); ++t)
        EXPECT_EQ (checksum (files[t]), sums[t]);
}

// The recorder screen looks when it opens and when a folder is chosen, and
// tells what it mended in its notice, without a question.
TEST (Recovery, TheScreenTellsOnceWithoutAsking)
{
    TempFolder temp;
    leaveKilledTake (temp.get());
    age (temp.get());

    ScreenOverFolder over (temp.get());
    EXPECT_TRUE (pumpUntil ([&]
                            { return over.notice().isNotEmpty(); }));
    EXPECT_EQ (over.notice(), recoveredNotice);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The next screen finds nothing to tell.
    RecorderComponent next (over.session);
    pump (500);
    EXPECT_EQ (dynamic_cast<juce::Label*> (next.findChildWithID ("noticeLabel"))->getText(), "");
}

// A take killed moments before the program came back looks live at first:
// it is looked at again once it has been quiet long enough, and mended then.
// Only files the take's log names by its stem are touched, and only those
// this program wrote.
TEST (Recovery, ATakeKilledMomentsBeforeIsMendedOnceQuietAndNothingElseIsTouched)
{
    TempFolder temp;
    const auto take = leaveKilledTake (temp.get());
    juce::MemoryBlock killed;
    take.loadFileAsData (killed);

    // Open-looking files of no open take: one without a log, one whose log is closed.
    const juce::File strangers[] = { temp.get().getChildFile ("Other_Kick.wav"), temp.get().getChildFile ("Gig_20261213_190000_Kick.wav") };
    temp.get().getChildFile ("Gig_20261213_190000.log").replaceWithText (juce::String ("Molvane take Gig_20261213_190000\n") + TakeRecovery::writtenText + "\n");
    juce::StringArray sums;

    for (const auto& file : strangers)
    {
        file.replaceWithData (killed.getData(), killed.getSize());
        sums.add (checksum (file));
    }

    // Written to 2 s less than the live interval ago.
    for (const auto& file : temp.get().findChildFiles (juce::File::findFiles, false))
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (TakeRecovery::liveSeconds - 2.0));

    ScreenOverFolder over (temp.get());
    pump (1000);
    EXPECT_EQ (over.notice(), ""); // still live

    EXPECT_TRUE (pumpUntil ([&]
                            { return over.notice().isNotEmpty(); },
                            5000));
    EXPECT_EQ (over.notice(), recoveredNotice);
    EXPECT_EQ (readWav (take).samples.size(), 24100u);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (checksum (strangers[i]), sums[i]) << strangers[i].getFileName();
}
