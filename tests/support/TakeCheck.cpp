// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeCheck.h"
#include "TestFiles.h"
#include "TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// Samples in the file if it is exactly the channel's signal from one frame on,
// else -1. `startFrame` is taken from the first file and checked in the rest.
juce::int64 checkFile (const juce::File& file, int channel, int& startFrame)
{
    if (! file.existsAsFile())
        return -1;

    juce::WavAudioFormat wav;
    // The reader takes the stream and deletes it, also when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    // Only mono 24-bit files count as the signal.
    if (reader == nullptr || reader->bitsPerSample != 24 || reader->numChannels != 1)
        return -1;

    // Read in blocks, so a long take needs no more than one block in memory.
    std::vector<int> block (65536);
    int* channels[] = { block.data(), nullptr };

    for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += (juce::int64) block.size())
    {
        const auto n = (int) juce::jmin ((juce::int64) block.size(), reader->lengthInSamples - pos);
        // Samples come left-justified in 32 bits, hence the shifts by 8 below.
        reader->read (channels, 1, pos, n, false);

        if (pos == 0)
        {
            // The first sample names its frame: for channel 2, a value of -(2 * 32768 + 20) gives
            // frame 20.
            const int first = TestSignal::frameOf (block[0] >> 8);

            if (startFrame < 0)
                startFrame = first;
            else if (first != startFrame)
                return -1;
        }

        for (int i = 0; i < n; ++i)
            if ((block[(size_t) i] >> 8) != TestSignal::value24 (channel, startFrame + pos + i))
                return -1;
    }

    // An empty file returns 0, which checkTake rejects.
    return reader->lengthInSamples;
}
} // namespace

juce::int64 checkTake (const juce::File& folder, int tracks, juce::String& problem)
{
    // Only the folder itself is searched, not its subfolders.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*_Track_*.wav");

    if (files.size() != tracks)
    {
        problem = juce::String (files.size()) + " files instead of " + juce::String (tracks);
        return -1;
    }

    files.sort();
    // The names are rebuilt from the first file's stem, so a file with another stem is not found
    // and fails the check.
    const auto stem = files[0].getFileName().upToFirstOccurrenceOf ("_Track_", false, false);
    int startFrame = -1;
    juce::int64 length = -1;

    for (int t = 0; t < tracks; ++t)
    {
        // Track 1 gives "<stem>_Track_01.wav"; from 100 on the number has three digits.
        const auto name = stem + "_Track_" + juce::String (t + 1).paddedLeft ('0', 2) + ".wav";
        const auto n = checkFile (folder.getChildFile (name), t, startFrame);

        // Every file must also have the first file's length.
        if (n <= 0 || (length >= 0 && n != length))
        {
            problem = name + " differs from the signal";
            return -1;
        }

        length = n;
    }

    return length;
}

std::vector<std::optional<int>> trackTimeline (const juce::Array<juce::File>& files, bool& overlaps)
{
    std::vector<std::optional<int>> timeline;
    overlaps = false;

    for (const auto& file : files)
    {
        const auto wav = readWav (file);
        const auto start = wav.metadata["bwav time reference"].getLargeIntValue();

        for (size_t i = 0; i < wav.samples.size(); ++i)
        {
            const auto position = start + (juce::int64) i;

            // Grows the line to reach each sample; positions between files stay empty.
            if (position >= (juce::int64) timeline.size())
                timeline.resize ((size_t) position + 1);

            // A position an earlier file filled sets `overlaps`, and the later file's sample
            // replaces it: file A at 0 with 100 samples and B at 90 overlap on 90..99, which keep
            // B's.
            overlaps = overlaps || timeline[(size_t) position].has_value();
            timeline[(size_t) position] = wav.samples[i];
        }
    }

    return timeline;
}

void expectIdenticalFolders (const juce::File& a, const juce::File& b)
{
    auto names = [] (const juce::File& folder)
    {
        juce::StringArray found;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            found.add (f.getFileName());

        // Case-sensitive sort, so both lists compare in one order whatever the folder listing
        // gives.
        found.sort (false);
        return found;
    };

    // On a mismatch ASSERT returns at once, so no bytes are compared.
    ASSERT_EQ (names (a), names (b));

    for (const auto& name : names (a))
    {
        juce::MemoryBlock first, second;
        a.getChildFile (name).loadFileAsData (first);
        b.getChildFile (name).loadFileAsData (second);
        // The file's name goes into the failure message.
        EXPECT_TRUE (first == second) << name;
    }
}
