// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RecordingFormat.h"
#include "engine/wav/WavFile.h"
#include "platform/JuceCompat.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
juce::StringPairArray takeMetadata()
{
    juce::StringPairArray metadata;
    metadata.set ("bwav description", "Gig; Kick In");
    metadata.set ("bwav originator", "Molvane");
    metadata.set ("bwav originator ref", "Gig");
    metadata.set ("bwav origination date", "2026-12-13");
    metadata.set ("bwav origination time", "20:15:00");
    metadata.set ("bwav time reference", "3110400000");
    metadata.set ("bwav coding history", "Molvane; sampleRate=48000; bitDepth=24; frameRate=25fps");
    return metadata;
}

constexpr double rate = 48000.0;

std::unique_ptr<juce::AudioFormatWriter> jucesWriter (std::unique_ptr<juce::OutputStream> stream)
{
    auto writer = JuceCompat::createWavWriter (stream, rate, RecordingFormat::bitsPerSample, takeMetadata());
    EXPECT_NE (writer, nullptr);
    return writer;
}

int sampleAt (int i) { return (i * 7919) % 16777216 - 8388608; }

/** Keeps what is written to its first bytes, where a WAV writer puts its
    header, and only counts the rest: a file of any size without the disk. */
class HeaderOnlyStream final : public juce::OutputStream
{
public:
    static constexpr juce::int64 kept = 4096;

    HeaderOnlyStream (juce::MemoryBlock& keptBytes) : head (keptBytes) { head.setSize ((size_t) kept, true); }

    void flush() override {}
    bool setPosition (juce::int64 p) override { return (position = p) >= 0; }
    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        if (position < kept)
            head.copyFrom (data, (int) position, (size_t) juce::jmin ((juce::int64) numBytes, kept - position));

        position += (juce::int64) numBytes;
        return true;
    }

private:
    juce::MemoryBlock& head;
    juce::int64 position = 0;
};
} // namespace

// Ours writes the samples packed already, in pieces of any length, and
// rewrites the header now and then; JUCE's writer converts 32-bit samples.
// The files are the same byte for byte, with the pad byte after an odd count.
TEST (WavFile, HoldsTheBytesJucesWriterWritesForTheSameSamples)
{
    TempFolder temp;

    for (const int count : { 0, 1, 2, 5, 1000, 8193 })
    {
        SCOPED_TRACE (count);
        juce::MemoryBlock expected;
        std::vector<int> whole ((size_t) count);
        std::vector<char> packed ((size_t) count * RecordingFormat::bytesPerSample + 1);

        for (int i = 0; i < count; ++i)
        {
            whole[(size_t) i] = sampleAt (i) * 256;
            juce::ByteOrder::littleEndian24BitToChars (sampleAt (i), packed.data() + i * RecordingFormat::bytesPerSample);
        }

        {
            auto writer = jucesWriter (std::make_unique<juce::MemoryOutputStream> (expected, false));
            const int* channels[] = { whole.data(), nullptr };

            if (count > 0)
                writer->write (channels, count);
        }

        const auto file = temp.get().getChildFile ("Track" + juce::String (count) + ".wav");

        {
            WavFile wav (file, rate, takeMetadata());
            ASSERT_TRUE (wav.openedOk());

            for (int done = 0; done < count;)
            {
                const int piece = juce::jmin (count - done, 1 + done % 3001);
                ASSERT_TRUE (wav.append (packed.data() + done * RecordingFormat::bytesPerSample, piece));
                done += piece;
                EXPECT_TRUE (wav.writeHeader());
            }

            EXPECT_EQ (wav.getNumSamples(), count);
        }

        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        EXPECT_TRUE (written == expected) << "ours " << written.getSize() << " bytes, JUCE's " << expected.getSize();
        EXPECT_FALSE (WavFile (file, rate, takeMetadata()).openedOk()); // never over an existing file
    }
}

// A file of 4 GiB of data and more: 8.3 hours of one track at 48 kHz, two at
// 192 kHz. JUCE's writer runs through the sizes without a disk; its header
// just below the limit (RIFF, sizes at their largest) and past it (RF64).
TEST (WavHeader, AroundFourGibibytesOfDataItIsTheHeaderJucesWriterWrites)
{
    const juce::int64 largestRiff = 0xffffffffLL / RecordingFormat::bytesPerSample;
    const WavHeader ours (rate, takeMetadata());
    ASSERT_TRUE (ours.isValid());

    juce::MemoryBlock head;
    auto writer = jucesWriter (std::make_unique<HeaderOnlyStream> (head));
    const std::vector<int> zeros (1 << 20);
    const int* channels[] = { zeros.data(), nullptr };

    for (juce::int64 done = 0; done < largestRiff;)
    {
        const int piece = (int) juce::jmin ((juce::int64) zeros.size(), largestRiff - done);
        ASSERT_TRUE (writer->write (channels, piece));
        done += piece;
    }

    const auto check = [&] (juce::int64 numSamples, const char* form)
    {
        const auto expected = ours.forSamples (numSamples);
        EXPECT_EQ (memcmp (head.getData(), expected.getData(), expected.getSize()), 0) << numSamples << " samples";
        EXPECT_EQ (memcmp (head.getData(), form, 4), 0);
    };

    writer->flush();
    check (largestRiff, "RIFF");

    writer->write (channels, 1);
    writer.reset();
    check (largestRiff + 1, "RF64");
}
