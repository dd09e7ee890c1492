// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

class RecorderEngine;

/** The disk thread of one recording: one mono 24-bit Broadcast Wave file per
    armed track (and per part when splitting), fed from the tracks' rings.

    Created and destroyed by the engine on the message thread; everything else
    runs on its own thread ("DiskWriter"), which is the only consumer of every
    ring and drop-gap queue. The three counters are written by that thread
    (relaxed additions; segmentIndex relaxed stores) and read from any thread.
*/
class DiskWriter final : public juce::Thread
{
public:
    static constexpr int chunkSamples = 8192;
    static constexpr int bytesPerSample = 3;
    static constexpr int passIntervalMs = 2;
    static constexpr int headerRefreshMs = 1000;
    static constexpr int streamBufferBytes = 16384;

    DiskWriter (RecorderEngine& engine, const juce::File& outputDir, const juce::String& sessionName, int sampleRate, int autoSplitMinutes);
    ~DiskWriter() override;

    void run() override;

    juce::int64 getBytesWritten() const noexcept { return bytesWrittenCount.load(); }
    int getSegmentIndex() const noexcept { return segmentIndex.load(); }
    int getWriteErrors() const noexcept { return writeErrors.load(); }

private:
    void openFiles();
    std::unique_ptr<juce::AudioFormatWriter> openWriterForTrack (int slot, int part);
    void flushBuffers();
    void finalPass();
    void refreshHeaders();
    void closeFiles();

    void drainSlot (int slot, bool final);
    juce::int64 samplesReady (int slot, bool final) const;
    void takeSamples (int slot, int count);
    bool splitIfDue (int slot);
    bool writeChunk (int slot, int count);

    RecorderEngine& engine;
    const juce::File outputDir;
    const juce::String sessionName;
    juce::String timestamp;
    juce::String takeStem; // safe session name + timestamp, with a suffix if that take name was taken
    const int sampleRate;
    const int autoSplitMinutes;
    const juce::int64 splitLength;
    std::vector<std::unique_ptr<juce::AudioFormatWriter>> writers;
    juce::StringArray trackFileNames;
    std::vector<int> partNumbers;
    std::vector<juce::int64> segmentSamples;
    std::vector<juce::int64> samplesBeforeSegment;
    std::vector<juce::int64> ringSamplesTaken; // per slot, since the start
    std::vector<juce::int64> gapSamplesTaken; // per slot, of the oldest drop gap
    std::vector<int> chunk; // the samples of one write, as the writer takes them
    std::atomic<juce::int64> bytesWrittenCount { 0 };
    std::atomic<int> segmentIndex { 1 };
    std::atomic<int> writeErrors { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiskWriter)
};
