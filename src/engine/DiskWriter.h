// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TakeDescription.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

/** The disk thread of one take: one mono 24-bit Broadcast Wave file per track of
    its description (and per part when splitting), fed from the tracks' rings.

    Created and destroyed on the message thread; everything else runs on its own
    thread ("DiskWriter"), which is the only consumer of the description's rings
    and drop-gap queues and touches nothing else of the recorder. Ask it to exit
    only after the capture has ended (RecorderEngine::endCapture): it then
    writes everything the rings hold, however long a slow disk makes that take,
    and closes the files. It is never killed: its destructor waits for it.

    The three counters are written by that thread (relaxed additions;
    segmentIndex relaxed stores) and read from any thread.
*/
class DiskWriter final : public juce::Thread
{
public:
    static constexpr int chunkSamples = 8192;
    static constexpr int passIntervalMs = 2;
    static constexpr int headerRefreshMs = 1000;
    static constexpr int streamBufferBytes = 16384;

    explicit DiskWriter (TakeDescription take);
    ~DiskWriter() override;

    void run() override;

    juce::int64 getBytesWritten() const noexcept { return bytesWrittenCount.load(); }
    int getSegmentIndex() const noexcept { return segmentIndex.load(); }
    int getWriteErrors() const noexcept { return writeErrors.load(); }

    /** Samples the longest track still has waiting in its ring; any thread. */
    int samplesWaiting() const noexcept;

private:
    struct TrackFile; // a track's writer and its place in the take

    void openFiles();
    std::unique_ptr<juce::AudioFormatWriter> openWriter (const TakeDescription::Track& track, int part, juce::int64 timeReference);
    void flushBuffers();
    void finalPass();
    void refreshHeaders();
    void closeFiles();

    void drainTrack (size_t index, bool final);
    juce::int64 samplesReady (size_t index, bool final) const;
    void takeSamples (size_t index, int count);
    bool splitIfDue (size_t index);
    bool writeChunk (size_t index, int count);

    const TakeDescription take;
    std::vector<TrackFile> files; // one per track of the take, same order
    std::vector<int> chunk; // the samples of one write, as the writer takes them
    std::atomic<juce::int64> bytesWrittenCount { 0 };
    std::atomic<int> segmentIndex { 1 };
    std::atomic<int> writeErrors { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiskWriter)
};
