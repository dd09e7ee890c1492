// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSyncer.h"
#include "TakeDescription.h"
#include "TrackFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The disk thread of one take: each track's TrackFileWriter, fed from the
    tracks' rings.

    The rings come first: the pre-record is written with what the disk has
    left over once they are drained, so that a disk that keeps up with the
    take loses nothing to it.

    Created and destroyed on the message thread; everything else runs on its own
    thread ("DiskWriter"), which is the only consumer of the description's rings
    and gap queues and touches nothing else of the recorder. Ask it to exit
    only after the capture has ended (RecorderEngine::endCapture): it then
    writes everything the rings hold, however long a slow disk makes that take,
    and closes the files. It is never killed: its destructor waits for it.

    The counters are written by that thread (relaxed atomics) and read from any
    thread.
*/
class DiskWriter final : public juce::Thread
{
public:
    static constexpr int chunkSamples = TrackFileWriter::chunkSamples;
    static constexpr int passIntervalMs = 10; // a chunk takes 42 ms to arrive even at 192 kHz
    static constexpr int headerRefreshMs = 1000; // a killed process leaves valid files this far behind
    static constexpr int historyPassMs = 50; // the longest the pre-record holds the thread before the headers' turn

    explicit DiskWriter (TakeDescription take);
    ~DiskWriter() override;

    void run() override;

    juce::int64 getBytesWritten() const noexcept { return counters.bytesWritten.load(); }
    int getSegmentIndex() const noexcept { return counters.highestPart.load(); }
    int getWriteErrors() const noexcept { return counters.writeErrors.load(); }
    int tracksFailing() const noexcept { return counters.tracksFailing.load (std::memory_order_relaxed); }
    const juce::File& folder() const noexcept { return take.folder; }
    int filesKept() const noexcept { return counters.filesKept.load (std::memory_order_relaxed); }

    /** Once the thread has ended: the files tracks went on in after a failed write. */
    juce::StringArray continuationFiles() const;

    /** Samples the track furthest behind still has to write (its ring's and
        what is left of its pre-record); any thread. */
    int samplesWaiting() const noexcept;

    /** Pre-record samples the track furthest behind has still to write; any thread. */
    int historyWaiting() const noexcept;

private:
    void drainAll (bool final);
    bool writeHistoryWhileRingsWait();
    bool aRingHasAChunk() const noexcept;

    const TakeDescription take;
    TrackFileWriter::Counters counters;
    std::vector<char> chunk; // the samples of one write, packed as the files hold them
    FileSyncer syncer; // forces the files to the disk; outlives the writers, which hand it their files
    std::vector<std::unique_ptr<TrackFileWriter>> tracks; // one per track of the take, same order
    size_t historyTurn = 0; // the track whose piece of pre-record comes next

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiskWriter)
};
