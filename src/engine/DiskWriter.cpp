// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskWriter.h"
#include "FileNames.h"
#include "RecorderEngine.h"

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace
{
// Full scale to 24 bits as 2^23, the inverse of how 24-bit interfaces and
// readers map integers to floats, so that a 24-bit source is written back bit
// for bit; rounded to nearest (ties to even) and clipped to the 24-bit range.
// Scaling by a power of two is exact, so float arithmetic rounds correctly.
// The WAV writer takes the top 24 bits of 32.
int to24Bit (float x) noexcept
{
    return juce::roundToInt (juce::jlimit (-8388608.0f, 8388607.0f, x * 8388608.0f)) * 256;
}

void convertTo24Bit (const float* source, int* dest, int count) noexcept
{
    int i = 0;

#if JUCE_USE_SSE_INTRINSICS
    const auto scale = _mm_set1_ps (8388608.0f);
    const auto low = _mm_set1_ps (-8388608.0f);
    const auto high = _mm_set1_ps (8388607.0f);

    for (; i + 4 <= count; i += 4)
    {
        const auto x = _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_loadu_ps (source + i), scale), low), high);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_slli_epi32 (_mm_cvtps_epi32 (x), 8));
    }
#endif

    for (; i < count; ++i)
        dest[i] = to24Bit (source[i]);
}
} // namespace

DiskWriter::DiskWriter (RecorderEngine& e, const juce::File& dir, const juce::String& session, int rate, int splitMinutes)
    : juce::Thread ("DiskWriter"),
      engine (e),
      outputDir (dir),
      sessionName (session),
      sampleRate (rate),
      autoSplitMinutes (splitMinutes),
      splitLength ((juce::int64) splitMinutes * (juce::int64) rate * 60),
      chunk ((size_t) chunkSamples)
{
}

DiskWriter::~DiskWriter()
{
    stopThread (5000);
}

//==============================================================================
void DiskWriter::run()
{
    openFiles();

    auto lastHeaderRefresh = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        flushBuffers();

        // Keep every header current, so that a killed process still leaves valid
        // files holding all but the last moments. No fsync: the page cache
        // survives the process.
        if (const auto now = juce::Time::getMillisecondCounter(); now - lastHeaderRefresh >= (juce::uint32) headerRefreshMs)
        {
            refreshHeaders();
            lastHeaderRefresh = now;
        }

        wait (passIntervalMs); // a stop request wakes it at once
    }

    // The engine has cleared `recording` and waited out the last block.
    for (int i = 0; i < 4; ++i)
        flushBuffers();

    finalPass();
    closeFiles();
}

void DiskWriter::openFiles()
{
    const int n = engine.trackCount();

    writers.clear();
    writers.resize ((size_t) n);
    partNumbers.assign ((size_t) n, 1);
    segmentSamples.assign ((size_t) n, 0);
    samplesBeforeSegment.assign ((size_t) n, 0);
    ringSamplesTaken.assign ((size_t) n, 0);
    gapSamplesTaken.assign ((size_t) n, 0);
    segmentIndex.store (1, std::memory_order_relaxed);

    timestamp = juce::Time::getCurrentTime().formatted ("%Y%m%d_%H%M%S");
    takeStem = FileNames::chooseTakeStem (outputDir, FileNames::makeSafe (sessionName), timestamp);

    // Which slots get a file is fixed here; two armed tracks with the same name
    // must still get two files.
    juce::StringArray safeNames;
    juce::Array<bool> armed;

    for (int i = 0; i < n; ++i)
    {
        safeNames.add (FileNames::makeSafe (engine.getTrackName (i)));
        armed.add (engine.isArmed (i));
    }

    trackFileNames = FileNames::makeUnique (safeNames, armed);

    for (int i = 0; i < n; ++i)
        if (armed[i])
            writers[(size_t) i] = openWriterForTrack (i, 1);
}

std::unique_ptr<juce::AudioFormatWriter> DiskWriter::openWriterForTrack (int slot, int part)
{
    const auto now = juce::Time::getCurrentTime();
    const auto frameRate = engine.project.frameRate.isNotEmpty() ? engine.project.frameRate : juce::String ("25");

    juce::StringPairArray metadata;
    metadata.set ("bwav description", "Molvane session: " + sessionName + " | Frame rate: " + frameRate + " fps");
    metadata.set ("bwav originator", "Molvane");
    metadata.set ("bwav originator ref", sessionName);
    metadata.set ("bwav origination date", now.formatted ("%Y-%m-%d"));
    metadata.set ("bwav origination time", now.formatted ("%H:%M:%S"));
    metadata.set ("bwav time reference", juce::String (slot < (int) samplesBeforeSegment.size() ? samplesBeforeSegment[(size_t) slot] : 0));
    metadata.set ("bwav coding history", "Molvane; sampleRate=" + juce::String (sampleRate) + "; bitDepth=24; frameRate=" + frameRate + "fps");

    if (slot >= trackFileNames.size())
        return nullptr;

    const auto file = outputDir.getChildFile (takeStem + FileNames::partSuffix (part, autoSplitMinutes >= 1)
                                              + "_" + trackFileNames[slot] + ".wav");

    // Never append to or overwrite an existing file, and report a file that
    // cannot be made at once rather than letting the take look healthy.
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (outputDir.isDirectory() && ! file.exists())
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);

        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), (double) sampleRate, 1, 24, metadata, 0));

            if (writer != nullptr)
                stream.release(); // the writer owns it now
        }
    }

    if (writer == nullptr)
        writeErrors.fetch_add (1, std::memory_order_relaxed);

    return writer;
}

//==============================================================================
void DiskWriter::flushBuffers()
{
    for (int i = 0; i < (int) writers.size(); ++i)
        drainSlot (i, false);
}

void DiskWriter::finalPass()
{
    for (int i = 0; i < (int) writers.size(); ++i)
        drainSlot (i, true);
}

void DiskWriter::refreshHeaders()
{
    for (auto& writer : writers)
        if (writer != nullptr)
            writer->flush();
}

void DiskWriter::closeFiles()
{
    // Destroying a writer rewrites its header with the final sizes and closes the file.
    for (auto i = writers.size(); i > 0; --i)
        writers[i - 1].reset();

    writers.clear();
}

//==============================================================================
// While recording only whole chunks go to disk; the final pass writes what is
// left, in chunk-sized pieces.
void DiskWriter::drainSlot (int slot, bool final)
{
    if (slot >= RecorderEngine::maxTracks || writers[(size_t) slot] == nullptr)
        return;

    for (auto ready = samplesReady (slot, final); ready >= (final ? 1 : chunkSamples);)
    {
        if (! splitIfDue (slot))
            return;

        const int count = (int) juce::jmin (ready, (juce::int64) chunkSamples);
        takeSamples (slot, count);

        if (! writeChunk (slot, count))
            return; // the chunk is lost; the rest waits for the next pass

        ready -= count;
    }
}

// Ring samples waiting plus the silence owed for dropped blocks before them.
// A gap at the ring's current end can still grow while the recording runs, so
// it counts only in the final pass.
juce::int64 DiskWriter::samplesReady (int slot, bool final) const
{
    const auto& gaps = *engine.dropGaps[(size_t) slot];
    const juce::int64 fill = engine.rings[(size_t) slot]->getFill();
    const auto produced = ringSamplesTaken[(size_t) slot] + fill;
    auto ready = fill;

    for (juce::uint32 k = 0;; ++k)
    {
        const auto* gap = gaps.peek (k);

        if (gap == nullptr || (! final && gap->position >= produced))
            break;

        ready += gap->length.load (std::memory_order_relaxed) - (k == 0 ? gapSamplesTaken[(size_t) slot] : 0);
    }

    return ready;
}

// Fills the chunk buffer with `count` samples of the track's timeline, converted
// for the writer: ring samples, and zeros where blocks were dropped. The caller
// has checked that they are ready.
void DiskWriter::takeSamples (int slot, int count)
{
    auto& ring = *engine.rings[(size_t) slot];
    auto& gaps = *engine.dropGaps[(size_t) slot];
    auto& taken = ringSamplesTaken[(size_t) slot];
    auto& gapTaken = gapSamplesTaken[(size_t) slot];

    for (int done = 0; done < count;)
    {
        const auto* gap = gaps.peek (0);

        if (gap != nullptr && gap->position == taken)
        {
            const auto length = gap->length.load (std::memory_order_relaxed);
            const int n = (int) juce::jmin (length - gapTaken, (juce::int64) (count - done));
            std::fill (chunk.begin() + done, chunk.begin() + done + n, 0);
            done += n;
            gapTaken += n;

            if (gapTaken == length)
            {
                gaps.pop();
                gapTaken = 0;
            }

            continue;
        }

        auto n = count - done;

        if (gap != nullptr)
            n = (int) juce::jmin ((juce::int64) n, gap->position - taken);

        const int start = ring.readPos.load (std::memory_order_relaxed);
        const int firstPart = juce::jmin (n, TrackRingBuffer::capacity - start);
        const auto* source = ring.samples.get();
        convertTo24Bit (source + start, chunk.data() + done, firstPart);
        convertTo24Bit (source, chunk.data() + done + firstPart, n - firstPart);
        ring.readPos.store ((start + n) & (TrackRingBuffer::capacity - 1), std::memory_order_release);
        done += n;
        taken += n;
    }
}

bool DiskWriter::splitIfDue (int slot)
{
    const auto i = (size_t) slot;

    if (autoSplitMinutes < 1 || segmentSamples[i] < splitLength)
        return true;

    writers[i].reset(); // completes and closes the part's file
    samplesBeforeSegment[i] += segmentSamples[i];
    partNumbers[i] += 1;
    segmentSamples[i] = 0;

    if (partNumbers[i] > segmentIndex.load (std::memory_order_relaxed))
        segmentIndex.store (partNumbers[i], std::memory_order_relaxed);

    writers[i] = openWriterForTrack (slot, partNumbers[i]);
    return writers[i] != nullptr;
}

// One write of `count` samples: a whole chunk is larger than the stream's buffer,
// so it reaches the file in one system call and the header never counts samples
// that are not in the file.
bool DiskWriter::writeChunk (int slot, int count)
{
    const int* channels[] = { chunk.data(), nullptr };

    if (! writers[(size_t) slot]->write (channels, count))
    {
        writeErrors.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    bytesWrittenCount.fetch_add ((juce::int64) count * bytesPerSample, std::memory_order_relaxed);
    segmentSamples[(size_t) slot] += count;
    return true;
}
