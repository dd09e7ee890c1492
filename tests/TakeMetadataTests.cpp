// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/wav/CueChunks.h"
#include "engine/wav/IxmlChunk.h"
#include "engine/wav/WaveChunks.h"
#include "support/DiskRig.h"
#include "support/RiffReader.h"
#include "support/SmallDisk.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
struct Expected
{
    juce::uint32 id, position;
    juce::String label;
};

// Reads the file's cue points with our reader and checks them in order against `expected`, then
// checks that libsndfile's listing agrees. The ASSERTs here return only from this helper, so the
// calling test goes on with its next file.
void expectCuePoints (const juce::File& file, const std::vector<Expected>& expected)
{
    SCOPED_TRACE (file.getFileName());
    const auto riff = RiffFile::read (file);
    EXPECT_EQ (riff.problem, "");
    const auto points = riff.cuePoints();
    ASSERT_EQ (points.size(), expected.size());

    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ (points[i].id, expected[i].id);
        EXPECT_EQ (points[i].position, expected[i].position);
        EXPECT_EQ (points[i].label, expected[i].label);
    }

    // libsndfile lists the same points and labels.
    const auto info = runProgram ({ "sndfile-info", file.getFullPathName() }).toStdString();
    // The first pattern takes the id and sample position from each cue line; the second takes a
    // label's id and its text up to the end of the line.
    const std::regex cueLine (R"(Cue ID :\s*(\d+)\s+Pos :\s*(\d+))"), labelLine (R"(labl : (\d+) : ([^\n]*))");
    std::vector<Expected> listed;

    // The points are listed in the order sndfile-info prints its cue lines, each with an empty
    // label until the next loop fills it.
    for (auto m = std::sregex_iterator (info.begin(), info.end(), cueLine); m != std::sregex_iterator(); ++m)
        listed.push_back ({ (juce::uint32) std::stoul ((*m)[1]), (juce::uint32) std::stoul ((*m)[2]), {} });

    // Each label line is given to every listed point with its id; a label whose id matches no cue
    // line is dropped, so it shows up as a mismatch.
    for (auto m = std::sregex_iterator (info.begin(), info.end(), labelLine); m != std::sregex_iterator(); ++m)
        for (auto& point : listed)
            if (point.id == std::stoul ((*m)[1]))
                point.label = juce::String::fromUTF8 ((*m)[2].str().c_str());

    ASSERT_EQ (listed.size(), expected.size()) << info;

    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_TRUE (listed[i].id == expected[i].id && listed[i].position == expected[i].position && listed[i].label == expected[i].label) << info;
}

// Finds the one file whose name ends in "_part00", the part number, then "_" and the track name;
// with two zeros before the number this matches parts 1 to 9. Returns an empty File when none or
// several match, so the reads that follow fail.
juce::File partOf (const TempFolder& folder, const char* track, int part)
{
    const auto found = folder.get().findChildFiles (juce::File::findFiles, false, "*_part00" + juce::String (part) + "_" + track + ".wav");
    return found.size() == 1 ? found[0] : juce::File();
}
} // namespace

// 60-minute parts at 100 Hz hold 44 chunks (360448 samples) each.
TEST (TakeMetadata, MarkersAreCuePointsOfThePartsThatHoldThemAndTheAudioIsUnchanged)
{
    // At 100 Hz a 60-minute part is 360000 samples, which is reached only after 44 whole chunks:
    // 360000 / 8192 is just under 44, and 44 * 8192 = 360448.
    DiskRig rig (100.0, 512, 2, projectWith ({ { "L", 1, true }, { "R", 0, true } }, "Long"));
    rig.settings.splitMinutes = 60;
    // No take is recording, so no marker is made.
    EXPECT_FALSE (rig.engine.addMarker ("before the take").has_value());
    rig.start();

    // The first frame of part 2, counted from the start of the take.
    const juce::int64 part = 44 * DiskWriter::chunkSamples;
    // A label holding non-ASCII UTF-8 text, a quote, a comma and a newline.
    const auto name = juce::String (juce::CharPointer_UTF8 ("Ch\xc5\x93ur \xe2\x80\x93 \"B\", \xc3\xbf\n2"));
    std::vector<TakeMarker> dropped;

    for (const auto& [frames, label] : { std::pair { juce::int64 (1024), juce::String ("Intro") },
                                         std::pair { part, juce::String() }, // exactly where part 2 begins
                                         std::pair { part + 40448, name },
                                         std::pair { part + 51200, juce::String ("end") } })
    {
        // Feeds only the frames not yet fed, so each marker lands at its absolute frame in the
        // take.
        rig.feeder.feed (frames - rig.feeder.framesFed());
        // While the take records, addMarker returns a marker, so dereferencing it is expected to
        // hold.
        dropped.push_back (*rig.engine.addMarker (label));
    }

    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();
    EXPECT_FALSE (rig.engine.addMarker ("after").has_value());

    EXPECT_EQ (dropped[0].position, 1024);
    // An empty label is named after the marker's number in the take, here the second.
    EXPECT_EQ (dropped[1].name, "Marker 2");
    // The newline in the label comes back as a space; the other characters are kept.
    EXPECT_EQ (dropped[2].name, juce::String (juce::CharPointer_UTF8 ("Ch\xc5\x93ur \xe2\x80\x93 \"B\", \xc3\xbf 2")));
    // The last marker is dropped after the final frame was fed, at the take's end.
    EXPECT_EQ (dropped[3].position, rig.feeder.framesFed()); // the take's very end goes into its last part

    for (const auto& [track, channel] : { std::pair { "L", 1 }, std::pair { "R", 0 } })
    {
        // Cue positions count from the start of the part that holds the marker: part + 40448
        // becomes 40448. Ids keep the take-wide order, so part 2 begins at id 2.
        expectCuePoints (partOf (rig.temp, track, 1), { { 1, 1024, "Intro" } });
        expectCuePoints (partOf (rig.temp, track, 2), { { 2, 0, "Marker 2" }, { 3, 40448, dropped[2].name }, { 4, 51200, "end" } });

        for (int p = 1; p <= 2; ++p)
        {
            const auto wav = readWav (partOf (rig.temp, track, p));
            // Part 1 holds `part` samples from frame 0; part 2 holds the rest of what was fed.
            const auto first = (p - 1) * part;
            EXPECT_EQ (wav.samples, DiskRig::expected (channel, first, p == 1 ? part : rig.feeder.framesFed() - part));
        }
    }
}

// Thousands of markers: a file holds the first ones, as many as readers built
// on libsndfile take, and sndfile-info reads them all without skipping any chunk.
TEST (TakeMetadata, ThousandsOfMarkersStayReadableByLibsndfile)
{
    DiskRig rig (48000.0, 128, 1, projectWith ({ { "Mic", 0, true } }, "Many"));
    rig.start();

    // Each marker follows 128 more frames, so the 3000 positions are 128, 256, and so on.
    for (int i = 0; i < 3000; ++i)
    {
        rig.feeder.feed (128);
        rig.engine.addMarker ("Cue " + juce::String (i + 1));
    }

    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    const auto files = rig.temp.wavFiles();
    ASSERT_EQ (files.size(), 1);
    const auto points = RiffFile::read (files[0]).cuePoints();
    EXPECT_GT (points.size(), 1000u);
    EXPECT_LE (points.size(), (size_t) CueChunks::maxPoints);

    // Ids running 1, 2, 3 and on without a gap show that the file kept the first markers.
    for (size_t i = 0; i < points.size(); ++i)
        ASSERT_EQ (points[i].id, (juce::uint32) i + 1);

    const auto info = runProgram ({ "sndfile-info", files[0].getFullPathName() });
    // sndfile-info prints a count for the cue chunk; "denied" or "(skipping)" would show that it
    // refused a size or passed over a chunk.
    EXPECT_TRUE (info.contains ("Count : " + juce::String ((int) points.size()))) << info.substring (0, 2000);
    EXPECT_FALSE (info.contains ("denied")) << info.substring (0, 2000);
    EXPECT_FALSE (info.contains ("(skipping)")) << info.substring (0, 2000);
    EXPECT_TRUE (info.contains ("labl : 1 : Cue 1"));
}

TEST (TakeMetadata, EveryFileCarriesItsIxmlAndOtherReadersStillReadIt)
{
    // The names hold characters that XML must escape. Only the first track is enabled, so one file
    // is written, taken from input 2.
    DiskRig rig (48000.0, 480, 3, projectWith ({ { "Kick <In> & Co", 2, true }, { "Snare", 0, false } }, "Gig \"Live\"", "29.97"));
    rig.record (4800);

    const auto files = rig.temp.wavFiles();
    ASSERT_EQ (files.size(), 1);
    const auto riff = RiffFile::read (files[0]);
    EXPECT_EQ (riff.problem, "");
    ASSERT_NE (riff.find ("iXML"), nullptr);
    // With no markers no cue chunks are written, so iXML is the last chunk after the data.
    EXPECT_EQ (riff.chunks.back().id, "iXML"); // after the data, with no marker

    const auto xml = juce::XmlDocument::parse (riff.find ("iXML")->body.toString());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BWFXML");
    // Walks a slash-separated path of child tags from the root and returns "<missing>" when any
    // step is absent, so a failed lookup shows as a failed comparison, not a null dereference.
    const auto text = [&xml] (const char* path)
    {
        const juce::XmlElement* e = xml.get();
        for (const auto& tag : juce::StringArray::fromTokens (path, "/", {}))
            e = e != nullptr ? e->getChildByName (tag) : nullptr;
        return e != nullptr ? e->getAllSubText() : juce::String ("<missing>");
    };

    EXPECT_EQ (text ("PROJECT"), "Gig \"Live\"");
    EXPECT_EQ (text ("TAKE"), rig.engine.getTake().takeStem);
    EXPECT_EQ (text ("NOTE"), "Molvane session: Gig \"Live\" | Frame rate: 29.97 fps");
    EXPECT_EQ (text ("FILE_UID").length(), 32);
    // 29.97 fps is written as the exact ratio 30000/1001, marked non-drop-frame.
    EXPECT_EQ (text ("SPEED/TIMECODE_RATE"), "30000/1001");
    EXPECT_EQ (text ("SPEED/TIMECODE_FLAG"), "NDF");
    EXPECT_EQ (text ("SPEED/FILE_SAMPLE_RATE"), "48000");
    EXPECT_EQ (text ("SPEED/AUDIO_BIT_DEPTH"), "24");
    // With the default time reference the take starts at sample 0.
    EXPECT_EQ (text ("SPEED/TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO"), "0");
    EXPECT_EQ (text ("SPEED/TIMESTAMP_SAMPLE_RATE"), "48000");
    EXPECT_EQ (text ("TRACK_LIST/TRACK_COUNT"), "1");
    EXPECT_EQ (text ("TRACK_LIST/TRACK/CHANNEL_INDEX"), "1");
    EXPECT_EQ (text ("TRACK_LIST/TRACK/NAME"), "Kick <In> & Co");
    EXPECT_EQ (text ("HISTORY/ORIGINAL_FILENAME"), files[0].getFileName());
    // Input 2, counted from 0, is written as channel 3, counted from 1.
    EXPECT_EQ (text ("USER"), "INPUT_CHANNEL=3");

    for (const auto& [rate, expected] : { std::pair { "23.976", "24000/1001" }, std::pair { "24", "24/1" }, std::pair { "25", "25/1" }, std::pair { "30", "30/1" } })
        EXPECT_EQ (IxmlChunk::timecodeRate (rate), expected);

    // Other readers: the samples and the length as before.
    EXPECT_EQ (readWav (files[0]).samples, DiskRig::expected (2, 0, 4800));
    EXPECT_EQ (runProgram ({ "soxi", "-s", files[0].getFullPathName() }).trim(), "4800");
    // mediainfo reports the sample count and bit depth joined by a slash.
    EXPECT_TRUE (runProgram ({ "mediainfo", "--Inform=Audio;%SamplingCount%/%BitDepth%", files[0].getFullPathName() }).trim() == "4800/24");
}

TEST (TakeMetadata, TimeOfDayCountsTheTimeReferenceFromMidnight)
{
    DiskRig rig (48000.0, 480, 1, projectWith ({ { "A", 0, true } }));
    rig.settings.timeReference = ProjectDef::TimeReference::timeOfDay;
    // The reference is taken when the take starts, so it must lie between the readings before and
    // after start(), with one 480-frame block of slack.
    const auto before = juce::Time::getCurrentTime();
    rig.start();
    const auto after = juce::Time::getCurrentTime();
    rig.feeder.feed (4800);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    const auto files = rig.temp.wavFiles();
    ASSERT_EQ (files.size(), 1);
    const auto reference = readWav (files[0]).metadata["bwav time reference"].getLargeIntValue();
    EXPECT_GE (reference, RecorderEngine::samplesSinceMidnight (before, 48000));
    EXPECT_LE (reference, RecorderEngine::samplesSinceMidnight (after, 48000) + 480);

    const auto ixml = juce::XmlDocument::parse (RiffFile::read (files[0]).find ("iXML")->body.toString());
    // The iXML timestamp repeats the bext time reference.
    EXPECT_EQ (ixml->getChildByName ("SPEED")->getChildElementAllSubText ("TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", {}), juce::String (reference));

    // By the clock's reading.
    EXPECT_EQ (RecorderEngine::samplesSinceMidnight (juce::Time (2026, 2, 29, 13, 30, 15, 250, true), 48000), (13 * 3600 + 30 * 60 + 15) * 48000LL + 12000);
}

// With the project's choice, each track's file name part begins with its
// number (three digits from 100 tracks on); the metadata keeps the name as
// given. Without it the names are as they always were.
TEST (TakeMetadata, NumberedFileNamesSortInTrackOrder)
{
    for (const bool numbered : { false, true })
    {
        SCOPED_TRACE (numbered ? "numbered" : "as given");
        DiskRig rig (48000.0, 480, 3, projectWith ({ { "Vox", 0, true }, { "Kick", 1, true }, { "Bass", 2, true } }));
        rig.settings.numberedFileNames = numbered;
        rig.record (4800);

        juce::StringArray names;

        // Keeps what follows the take stem and its underscore: the track part of the name.
        for (const auto& file : rig.temp.wavFiles())
            names.add (file.getFileName().fromFirstOccurrenceOf (rig.engine.getTake().takeStem + "_", false, false));

        // A case-sensitive sort: numbered names come out in track order, names as given come out
        // alphabetically.
        names.sort (false);
        EXPECT_EQ (names.joinIntoString (" "), numbered ? "01_Vox.wav 02_Kick.wav 03_Bass.wav" : "Bass.wav Kick.wav Vox.wav");

        const auto first = rig.temp.wavFiles()[0];
        const auto ixml = juce::XmlDocument::parse (RiffFile::read (first).find ("iXML")->body.toString());
        const auto* track = ixml->getChildByName ("TRACK_LIST")->getChildByName ("TRACK");
        // The iXML track name has no number, whichever file comes first.
        EXPECT_EQ (track->getChildElementAllSubText ("NAME", {}), first.getFileName().contains ("Vox") ? "Vox" : (first.getFileName().contains ("Kick") ? "Kick" : "Bass"));
    }

    // With 100 tracks the numbers take three digits, so the first default track's file ends in
    // "_001_Track_01.wav".
    auto many = ProjectDef::makeDefault (100);
    DiskRig rig (48000.0, 480, 1, many);
    rig.settings.numberedFileNames = true;
    rig.record (480);
    EXPECT_TRUE (rig.temp.wavFiles()[0].getFileName().endsWith ("_001_Track_01.wav")) << rig.temp.wavFiles()[0].getFileName();
}

TEST (TakeMetadata, ChunksGoAfterTheDataOfRiffAndRf64AndNeverIntoAFileOfAnotherShape)
{
    TempFolder temp;
    // Positions are shifted by the file's first take frame, 500: the point at 1000 becomes 500,
    // and the one at 99, before the file, is dropped.
    const auto chunks = CueChunks::make ({ { 7, 1000, "Here", {} }, { 8, 99, "before the file", {} } }, 500);

    // A small RF64 file, as one of over 4 GiB is laid out: sizes in ds64.
    juce::MemoryOutputStream rf64;
    // The declared sizes add up to the bytes written, so the file is accepted; its 6 data bytes
    // are two 24-bit mono samples.
    writeWaveHead (rf64, true, 4 + 36 + 24 + 14, 6);
    rf64.writeRepeatedByte (1, 6);
    const auto file = temp.get().getChildFile ("big.wav");
    file.replaceWithData (rf64.getData(), rf64.getDataSize());

    ASSERT_TRUE (WaveChunks::appendToClosedFile (file, chunks));
    const auto riff = RiffFile::read (file);
    EXPECT_TRUE (riff.rf64);
    EXPECT_EQ (riff.problem, "");
    ASSERT_EQ (riff.cuePoints().size(), 1u);
    EXPECT_EQ (riff.cuePoints()[0].position, 500u);
    EXPECT_EQ (riff.cuePoints()[0].label, "Here");
    EXPECT_EQ (runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream=duration_ts", "-of", "csv=p=0", file.getFullPathName() }).trim(), "2");

    // A file whose size does not add up, and a file that is not a wave file, stay as they are.
    juce::MemoryOutputStream odd;
    // A RIFF size of 12345 does not match the file's length.
    writeWaveHead (odd, true, 12345, 6);
    odd.writeRepeatedByte (1, 6);
    const auto other = temp.get().getChildFile ("other.wav");
    other.replaceWithData (odd.getData(), odd.getDataSize());
    const auto text = temp.get().getChildFile ("notes.txt");
    // Begins like a wave file but holds no valid chunks.
    text.replaceWithText ("RIFF....WAVEnot really");

    for (const auto& untouched : { other, text })
    {
        const auto length = untouched.getSize();
        EXPECT_FALSE (WaveChunks::appendToClosedFile (untouched, chunks));
        EXPECT_EQ (untouched.getSize(), length);
    }
}

TEST (TakeMetadata, AFullDiskLeavesTheClosedFileAsItWas)
{
    SmallDisk disk ("64k");
    ASSERT_TRUE (disk.mounted);
    const auto file = disk.get().getChildFile ("take.wav");
    {
        // A 44-byte PCM header with no samples: mono, 48000 Hz, 24 bits, so 3 bytes per frame and
        // 144000 bytes per second; the RIFF size counts the 36 bytes after its own field.
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        wav.writeInt (4 + 24 + 8);
        wav.write ("WAVE", 4);
        wav.write ("fmt ", 4);
        wav.writeInt (16);
        wav.writeShort (1);
        wav.writeShort (1);
        wav.writeInt (48000);
        wav.writeInt (144000);
        wav.writeShort (3);
        wav.writeShort (24);
        wav.write ("data", 4);
        wav.writeInt (0);
        file.replaceWithData (wav.getData(), wav.getDataSize());
    }

    // The rest of the disk, filled.
    juce::FileOutputStream filler (disk.get().getChildFile ("filler"));
    // 1 MiB is more than the 64k disk holds, so this write fills whatever space is left.
    filler.writeRepeatedByte (0, 1 << 20);
    filler.flush();

    // A 64 KiB body cannot fit on the full disk.
    juce::MemoryBlock big (1 << 16);
    juce::MemoryBlock before, after;
    file.loadFileAsData (before);
    ASSERT_EQ (before.getSize(), 44u);
    EXPECT_FALSE (WaveChunks::appendToClosedFile (file, WaveChunks::make ("iXML", big)));
    file.loadFileAsData (after);
    // The failed append leaves every byte of the file as it was, not a partial chunk.
    EXPECT_EQ (after, before);
}
