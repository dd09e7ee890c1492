// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskWriter.h"
#include "RecordingFormat.h"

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

struct DiskWriter::TrackFile
{
    std::unique_ptr<juce::AudioFormatWriter> writer; // null when its file could not be made
    int part = 1;
    juce::int64 segmentSamples = 0; // in the current part
    juce::int64 samplesBeforeSegment = 0; // the part's time reference
    juce::int64 ringSamplesTaken = 0; // since the start
    juce::int64 gapSamplesTaken = 0; // of the oldest drop gap
};

DiskWriter::DiskWriter (TakeDescription description)
    : juce::Thread ("DiskWriter"),
      take (std::move (description)),
      chunk ((size_t) chunkSamples)
{
}

// A forced end would lose what is still in the rings, and the forced unwind of
// a thread aborts the program: wait however long the disk needs.
DiskWriter::~DiskWriter()
{
    stopThread (-1);
}

int DiskWriter::samplesWaiting() const noexcept
{
    int most = 0;

    for (const auto& track : take.tracks)
        most = juce::jmax (most, track.ring->getFill());

    return most;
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

    // The capture has ended and its last block has landed in the rings.
    for (int i = 0; i < 4; ++i)
        flushBuffers();

    finalPass();
    closeFiles();
}

void DiskWriter::openFiles()
{
    files.clear();
    files.resize (take.tracks.size());
    segmentIndex.store (1, std::memory_order_relaxed);

    for (size_t i = 0; i < files.size(); ++i)
        files[i].writer = openWriter (take.tracks[i], 1, 0);
}

std::unique_ptr<juce::AudioFormatWriter> DiskWriter::openWriter (const TakeDescription::Track& track, int part, juce::int64 timeReference)
{
    const auto now = juce::Time::getCurrentTime();

    juce::StringPairArray metadata;
    metadata.set ("bwav description", "Molvane session: " + take.sessionName + " | Frame rate: " + take.frameRate + " fps");
    metadata.set ("bwav originator", "Molvane");
    metadata.set ("bwav originator ref", take.sessionName);
    metadata.set ("bwav origination date", now.formatted ("%Y-%m-%d"));
    metadata.set ("bwav origination time", now.formatted ("%H:%M:%S"));
    metadata.set ("bwav time reference", juce::String (timeReference));
    metadata.set ("bwav coding history", "Molvane; sampleRate=" + juce::String (take.sampleRate) + "; bitDepth=" + juce::String (RecordingFormat::bitsPerSample) + "; frameRate=" + take.frameRate + "fps");

    const auto file = take.folder.getChildFile (take.fileNameOf (track, part));

    // Never append to or overwrite an existing file, and report a file that
    // cannot be made at once rather than letting the take look healthy.
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (take.folder.isDirectory() && ! file.exists())
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);

        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), (double) take.sampleRate, 1, RecordingFormat::bitsPerSample, metadata, 0));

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
    for (size_t i = 0; i < files.size(); ++i)
        drainTrack (i, false);
}

void DiskWriter::finalPass()
{
    for (size_t i = 0; i < files.size(); ++i)
        drainTrack (i, true);
}

void DiskWriter::refreshHeaders()
{
    for (auto& f : files)
        if (f.writer != nullptr)
            f.writer->flush();
}

void DiskWriter::closeFiles()
{
    // Destroying a writer rewrites its header with the final sizes and closes the file.
    for (auto i = files.size(); i > 0; --i)
        files[i - 1].writer.reset();
}

//==============================================================================
// While recording only whole chunks go to disk; the final pass writes what is
// left, in chunk-sized pieces.
void DiskWriter::drainTrack (size_t index, bool final)
{
    if (files[index].writer == nullptr)
        return;

    for (auto ready = samplesReady (index, final); ready >= (final ? 1 : chunkSamples);)
    {
        if (! splitIfDue (index))
            return;

        const int count = (int) juce::jmin (ready, (juce::int64) chunkSamples);
        takeSamples (index, count);

        if (! writeChunk (index, count))
            return; // the chunk is lost; the rest waits for the next pass

        ready -= count;
    }
}

// Ring samples waiting plus the silence owed for dropped blocks before them.
// A gap at the ring's current end can still grow while the recording runs, so
// it counts only in the final pass.
juce::int64 DiskWriter::samplesReady (size_t index, bool final) const
{
    const auto& track = take.tracks[index];
    const auto& f = files[index];
    const juce::int64 fill = track.ring->getFill();
    const auto produced = f.ringSamplesTaken + fill;
    auto ready = fill;

    for (juce::uint32 k = 0;; ++k)
    {
        const auto* gap = track.gaps->peek (k);

        if (gap == nullptr || (! final && gap->position >= produced))
            break;

        ready += gap->length.load (std::memory_order_relaxed) - (k == 0 ? f.gapSamplesTaken : 0);
    }

    return ready;
}

// Fills the chunk buffer with `count` samples of the track's timeline, converted
// for the writer: ring samples, and zeros where blocks were dropped. The caller
// has checked that they are ready.
void DiskWriter::takeSamples (size_t index, int count)
{
    auto& ring = *take.tracks[index].ring;
    auto& gaps = *take.tracks[index].gaps;
    auto& taken = files[index].ringSamplesTaken;
    auto& gapTaken = files[index].gapSamplesTaken;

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

bool DiskWriter::splitIfDue (size_t index)
{
    auto& f = files[index];

    if (take.splitMinutes < 1 || f.segmentSamples < take.splitLength())
        return true;

    f.writer.reset(); // completes and closes the part's file
    f.samplesBeforeSegment += f.segmentSamples;
    f.part += 1;
    f.segmentSamples = 0;

    if (f.part > segmentIndex.load (std::memory_order_relaxed))
        segmentIndex.store (f.part, std::memory_order_relaxed);

    f.writer = openWriter (take.tracks[index], f.part, f.samplesBeforeSegment);
    return f.writer != nullptr;
}

// One write of `count` samples: a whole chunk is larger than the stream's buffer,
// so it reaches the file in one system call and the header never counts samples
// that are not in the file.
bool DiskWriter::writeChunk (size_t index, int count)
{
    const int* channels[] = { chunk.data(), nullptr };

    if (! files[index].writer->write (channels, count))
    {
        writeErrors.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    bytesWrittenCount.fetch_add ((juce::int64) count * RecordingFormat::bytesPerSample, std::memory_order_relaxed);
    files[index].segmentSamples += count;
    return true;
}
