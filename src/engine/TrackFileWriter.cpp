// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackFileWriter.h"
#include "RecordingFormat.h"
#include "wav/BextFields.h"
#include "wav/CueChunks.h"
#include "wav/IxmlChunk.h"
#include "wav/Pcm24.h"
#include "wav/WaveChunks.h"

#include <utility>

TrackFileWriter::TrackFileWriter (const TakeDescription& t, const TakeDescription::Track& tr, Counters& c, std::vector<char>& buffer, FileSyncer& s)
    : take (t),
      track (tr),
      counters (c),
      chunk (buffer),
      syncer (s),
      partLength (t.splitLength() > 0 ? (t.splitLength() + chunkSamples - 1) / chunkSamples * chunkSamples : 0),
      historyLength (tr.armedAtStart ? t.preRecordSamples : 0),
      timeline (t.preRecordSamples - historyLength), // a track armed later skips the pre-record
      historyLeft (historyLength)
{
    jassert (partLength == 0 || historyLength <= partLength); // the whole pre-record goes into the first file
}

TrackFileWriter::~TrackFileWriter() = default;

void TrackFileWriter::start()
{
    // A file that cannot be made counts as an error at once, not at the first
    // sample, so that the take never looks healthy without it.
    if (track.armedAtStart)
    {
        begun = true;
        openFile (juce::Time::getMillisecondCounter());
    }
}

void TrackFileWriter::refreshHeader (juce::uint32 nowMs)
{
    if (wav == nullptr)
        return;

    wav->writeHeader();

    if (synced->failed.load (std::memory_order_relaxed))
        fail (nowMs);
}

void TrackFileWriter::finishTake()
{
    closeFile (true);
}

// Closing the file writes its header with the final sizes; then what is
// known only now follows the data: the iXML chunk and the markers that fall
// into the file. A marker at the very end of the take goes into its last file.
void TrackFileWriter::closeFile (bool lastOfTake)
{
    if (wav == nullptr)
        return;

    finishHistory();
    const auto headerBytes = wav->headerBytes();

    if (file.getFileName() != take.fileNameOf (track, part))
        counters.continuations.add (file.getFileName()); // kept: one that got no sample is gone already

    wav.reset();
    counters.filesKept.fetch_add (1, std::memory_order_relaxed);

    // The cue points get what readers take beside the header and the iXML.
    const auto fileEnd = fileStart + samplesInFile;
    auto chunks = WaveChunks::make ("iXML", IxmlChunk::make (take, track, file.getFileName(), take.timeReferenceOrigin + fileStart));
    const auto cues = CueChunks::make (take.markers->within (fileStart, fileEnd, lastOfTake), fileStart, CueChunks::readersChunkBytes - headerBytes - (juce::int64) chunks.getSize());
    chunks.append (cues.getData(), cues.getSize());

    // Left out on a full disk: the take log and the markers' list name them.
    letGo ([closed = file, chunks]
           { WaveChunks::appendToClosedFile (closed, chunks); });
}

void TrackFileWriter::letGo (std::function<void()> lastJob)
{
    if (synced != nullptr)
        syncer.close (synced, std::move (lastJob));

    synced.reset();
}

//==============================================================================
// While recording only whole chunks go to disk; the final pass writes what is
// left, in chunk-sized pieces. No piece crosses the start of a part.
void TrackFileWriter::drain (bool final, juce::uint32 nowMs)
{
    if (failing && (final || (juce::int32) (nowMs - retryAt) >= 0) && ! openFile (nowMs))
        return;

    if (failing)
        return; // what arrives meanwhile waits in the ring

    if (! begun)
    {
        skipStretchBeforeFirstSample();

        if (track.ring->getFill() == 0)
            return;

        begun = true;

        if (! openFile (nowMs))
            return;
    }

    for (auto ready = samplesReady (final); ready >= (final ? 1 : chunkSamples);)
    {
        if (partLength > 0 && timeline >= partEnd())
        {
            closeFile (false);

            if (! openFile (nowMs))
                return;
        }

        auto count = juce::jmin (ready, (juce::int64) chunkSamples);

        if (partLength > 0)
            count = juce::jmin (count, partEnd() - timeline);

        takeSamples ((int) count);

        if (! wav->append (chunk.data(), (int) count))
        {
            fail (nowMs); // the piece is lost; the track goes on in a new file
            return;
        }

        counters.bytesWritten.fetch_add (count * RecordingFormat::bytesPerSample, std::memory_order_relaxed);

        if (std::exchange (failedSinceLastWrite, false))
            counters.tracksFailing.fetch_sub (1, std::memory_order_relaxed);

        samplesInFile += count;
        ready -= count;
    }
}

// Ring samples waiting plus the silence owed before them. A stretch at the
// ring's current end can still grow while the recording runs, so it counts
// only in the final pass, and then only if it is silence: a track disarmed
// to the end stops where it was disarmed.
juce::int64 TrackFileWriter::samplesReady (bool final) const
{
    const juce::int64 fill = track.ring->getFill();
    const auto produced = ringTaken + fill;
    auto ready = fill;

    for (juce::uint32 k = 0;; ++k)
    {
        const auto* gap = track.gaps->peek (k);

        if (gap == nullptr || (gap->position >= produced && ! (final && gap->silence)))
            break;

        ready += gap->length.load (std::memory_order_relaxed) - (k == 0 ? gapTaken : 0);
    }

    return ready;
}

// Before its first sample a track that was not armed has no file: the time
// without arming only moves where its file will start.
void TrackFileWriter::skipStretchBeforeFirstSample()
{
    for (const auto* gap = track.gaps->peek (0); gap != nullptr && ! gap->silence; gap = track.gaps->peek (0))
    {
        if (gap->position != ringTaken || gap->position >= ringTaken + track.ring->getFill())
            return; // no sample follows it yet: its length may still grow

        timeline += gap->length.load (std::memory_order_relaxed) - gapTaken;
        gapTaken = 0;
        track.gaps->pop();
    }
}

// Fills the chunk buffer with `count` samples of the track's timeline, packed
// as the file holds them: ring samples, and zeros where the gap queue says
// so. The caller has checked that they are ready.
void TrackFileWriter::takeSamples (int count)
{
    auto& ring = *track.ring;
    auto& gaps = *track.gaps;

    for (int done = 0; done < count;)
    {
        const auto* gap = gaps.peek (0);

        if (gap != nullptr && gap->position == ringTaken)
        {
            const auto length = gap->length.load (std::memory_order_relaxed);
            const int n = (int) juce::jmin (length - gapTaken, (juce::int64) (count - done));
            std::fill_n (chunk.begin() + done * RecordingFormat::bytesPerSample, n * RecordingFormat::bytesPerSample, 0);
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
            n = (int) juce::jmin ((juce::int64) n, gap->position - ringTaken);

        auto* dest = chunk.data() + done * RecordingFormat::bytesPerSample;
        ring.read (n, [dest] (const float* first, int firstCount, const float* second, int secondCount)
                   {
                       Pcm24::pack (first, dest, firstCount);
                       Pcm24::pack (second, dest + firstCount * RecordingFormat::bytesPerSample, secondCount); });
        done += n;
        ringTaken += n;
    }

    timeline += count;
}

//==============================================================================
juce::int64 TrackFileWriter::partEnd() const
{
    return (juce::int64) part * partLength;
}

bool TrackFileWriter::openFile (juce::uint32 nowMs)
{
    part = partLength > 0 ? (int) (timeline / partLength) + 1 : 1;
    file = nextFreeFile (part);
    wav = createFile (file);
    samplesInFile = 0;
    fileStart = timeline;

    if (wav == nullptr)
    {
        fail (nowMs);
        return false;
    }

    failing = false;
    synced = syncer.add (wav->descriptor(), take.folder);

    if (! placeHistory())
    {
        fail (nowMs);
        return false;
    }

    for (auto highest = counters.highestPart.load (std::memory_order_relaxed); part > highest;)
        if (counters.highestPart.compare_exchange_weak (highest, part, std::memory_order_relaxed))
            break;

    return true;
}

// The first file of a track with a pre-record begins with the room for it,
// set aside before any of the ring's samples follow.
bool TrackFileWriter::placeHistory()
{
    if (historyPlaced || historyLength == 0)
        return true;

    if (! wav->reserve (historyLength))
        return false;

    historyPlaced = true;
    samplesInFile = historyLength;
    timeline += historyLength;
    return true;
}

bool TrackFileWriter::writeHistoryPiece()
{
    if (wav == nullptr || ! historyPlaced || historyTaken == historyLength)
        return false;

    const auto [source, n] = take.history->piece (track.slot, historyLength, historyTaken, juce::jmin (chunkSamples, historyLength - historyTaken));
    Pcm24::pack (source, chunk.data(), n);

    // A disk that refuses the room it set aside is gone: the rest stays zeros.
    const auto written = wav->writeReserved (historyTaken, chunk.data(), n);

    if (written)
        counters.bytesWritten.fetch_add (n * RecordingFormat::bytesPerSample, std::memory_order_relaxed);
    else
        countFailure();

    historyTaken = written ? historyTaken + n : historyLength;
    historyLeft.store (historyLength - historyTaken, std::memory_order_relaxed);
    return written;
}

// Before its file closes, whatever of the pre-record is still missing.
void TrackFileWriter::finishHistory()
{
    while (writeHistoryPiece())
    {
    }
}

// A retry that fails again loses nothing more: the failures count once
// until a piece has been written again, and the track counts as failing
// until then.
void TrackFileWriter::countFailure()
{
    if (! failedSinceLastWrite)
    {
        counters.tracksFailing.fetch_add (1, std::memory_order_relaxed);
        counters.writeErrors.fetch_add (1, std::memory_order_relaxed);
    }

    failedSinceLastWrite = true;
}

void TrackFileWriter::fail (juce::uint32 nowMs)
{
    countFailure();

    // A file that got no sample before the failure would be left empty.
    if (wav != nullptr && samplesInFile == 0)
    {
        wav.reset();
        letGo ({});
        file.deleteFile();
    }

    closeFile (false);
    failing = true;
    retryAt = nowMs + retryMs;
}

// The part's name, or, when a file of that name is there already (one closed
// after a failed write), the same name with "-2", "-3" ... before ".wav".
juce::File TrackFileWriter::nextFreeFile (int partNumber) const
{
    const auto first = take.folder.getChildFile (take.fileNameOf (track, partNumber));

    if (! first.exists())
        return first;

    for (int n = 2;; ++n)
        if (const auto next = first.getSiblingFile (FileNames::continuationOf (first.getFileName(), n, take.maxNameBytes)); ! next.exists())
            return next;
}

// Never appends to or overwrites a file.
std::unique_ptr<WavFile> TrackFileWriter::createFile (const juce::File& target) const
{
    if (! take.folder.isDirectory() || target.exists())
        return nullptr;

    // The moment the file's first sample was captured, rather than the moment
    // this thread gets to it, so that the mirror's copy has the same bytes.
    const auto now = take.started + juce::RelativeTime::seconds ((double) timeline / juce::jmax (1, take.sampleRate));
    const auto timeReference = take.timeReferenceOrigin + timeline;

    const auto metadata = BextFields::of (take.description (timeReference), take.sessionName, now, timeReference, take.sampleRate, take.frameRate);
    auto created = std::make_unique<WavFile> (target, (double) take.sampleRate, metadata);

    return created->openedOk() ? std::move (created) : nullptr;
}
