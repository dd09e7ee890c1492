// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSyncer.h"
#include "TakeDescription.h"
#include "wav/WavFile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** One track's files in a take, written from its ring on the disk thread.

    The track's timeline is the take's: every sample it takes from the ring, and
    every stretch of silence its gap queue records, moves it on, so each file's
    time reference is the take position of its first sample (from the take's
    origin: 0, or the time of day) and all tracks stay aligned. A file is made at the start when the track is armed then, else when
    its first sample arrives (a stretch without arming before that only moves
    the start). Parts begin at the same take positions for every track. A write
    that fails closes the file (its header valid) and the track goes on in a new
    file ("...-2.wav") once writing works again, retried once a second; what is
    captured meanwhile waits in the ring. A track armed at the start begins
    with the pre-record: its first file sets the room for it aside at once,
    the ring's samples follow that room, and the pre-record is written into
    it with what the disk has left over (writeHistoryPiece), all of it before
    the file closes, so that the history never holds back the ring; a killed
    process leaves zeros where it had not arrived. A closed file gets its iXML chunk and
    the take's markers that fall into it after its data; the destination's
    FileSyncer forces each file to the disk and appends those chunks.

    Disk thread only, but for the counters and historyWaiting(), atomics read
    anywhere.
*/
class TrackFileWriter final
{
public:
    /** The figures the disk thread reports for all of a take's tracks. */
    struct Counters
    {
        std::atomic<juce::int64> bytesWritten { 0 };
        std::atomic<int> writeErrors { 0 };
        std::atomic<int> highestPart { 1 };
        std::atomic<int> tracksFailing { 0 }; // that failed and have not written a piece since
        std::atomic<int> filesKept { 0 }; // closed with audio in them
        juce::StringArray continuations; // files tracks went on in after a failure: the disk thread's, read once it has ended
    };

    static constexpr int chunkSamples = 8192;
    static constexpr juce::uint32 retryMs = 1000;

    TrackFileWriter (const TakeDescription& take, const TakeDescription::Track& track, Counters& counters, std::vector<char>& chunk, FileSyncer& syncer);
    ~TrackFileWriter();

    /** Makes the first file of a track armed at the start. */
    void start();

    /** Writes what is ready: whole chunks while recording; in the final pass
        (after the capture ended) everything, but a last stretch without arming. */
    void drain (bool final, juce::uint32 nowMs);

    /** Writes one piece of the pre-record into the room its file keeps for
        it; false when there is none to write now. */
    bool writeHistoryPiece();

    /** Pre-record samples not yet written; any thread. */
    int historyWaiting() const noexcept { return historyLeft.load (std::memory_order_relaxed); }

    /** Rewrites the open file's header for what it holds; a sync of it that
        the disk refused since counts as a failed write. */
    void refreshHeader (juce::uint32 nowMs);

    /** Closes the track's file at the end of the take. */
    void finishTake();

private:
    juce::int64 samplesReady (bool final) const;
    void skipStretchBeforeFirstSample();
    void takeSamples (int count);
    bool openFile (juce::uint32 nowMs);
    std::unique_ptr<WavFile> createFile (const juce::File& target) const;
    juce::File nextFreeFile (int part) const;
    juce::int64 partEnd() const;
    bool placeHistory();
    void finishHistory();
    void countFailure();
    void fail (juce::uint32 nowMs);
    void closeFile (bool lastOfTake);
    void letGo (std::function<void()> lastJob);

    const TakeDescription& take;
    const TakeDescription::Track& track;
    Counters& counters;
    std::vector<char>& chunk; // packed samples of one write
    FileSyncer& syncer;
    const juce::int64 partLength; // a whole number of chunks; 0 when not splitting
    const int historyLength; // pre-record samples this track takes before its ring's

    std::unique_ptr<WavFile> wav; // the open file
    std::shared_ptr<FileSyncer::SyncedFile> synced; // the open file's, until its last job is handed over
    juce::File file; // the open one
    juce::int64 samplesInFile = 0;
    juce::int64 fileStart = 0; // take position of the open file's first sample
    int part = 0; // of the open file
    juce::int64 timeline; // take position of the next sample
    bool historyPlaced = false; // a file holds the room for the pre-record
    int historyTaken = 0; // pre-record samples written into that room
    std::atomic<int> historyLeft; // historyLength - historyTaken: written here (relaxed), read anywhere
    juce::int64 ringTaken = 0; // ring samples taken since the start
    juce::int64 gapTaken = 0; // of the oldest gap
    bool begun = false; // a file was made (or tried) for this track
    bool failing = false; // the last write or open failed
    bool failedSinceLastWrite = false; // a failure counted, and no piece written since
    juce::uint32 retryAt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackFileWriter)
};
