// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DropGapQueue.h"
#include "TrackRingBuffer.h"
#include "WaveformBuffer.h"
#include "project/ProjectDef.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>

class DiskWriter;

/** The real-time core: the audio callback of the one input device, 128 track
    slots with their rings, meters and waveform overviews, and the start and stop
    of a recording (whose files the DiskWriter writes).

    Threads:
    - audio thread: audioDeviceIOCallbackWithContext only; no lock, allocation or
      system call.
    - message thread: every other operation, including the device start/stop
      notifications. stopRecording() blocks it for up to 5000 ms.
    - HTTP thread: trackCount, getTrackName, isArmed, getRecordingSeconds, recording.
    - disk thread: rings, gap queues, project, trackCount, getTrackName, isArmed.

    Shared state and orders:
    - ring positions: see TrackRingBuffer; drop positions: see DropGapQueue.
    - recording: sequentially consistent; written by the message thread.
    - droppedCounts, samplesRecorded: relaxed additions by the audio thread, reset
      by the message thread while stopped.
    - ppmLevel, vuLevel: relaxed stores by the audio thread, relaxed loads by readers.
    - armed, inputChannel: relaxed atomics written by the message thread.
    - names: written only in loadProject and audioDeviceAboutToStart.
*/
class RecorderEngine final : public juce::AudioIODeviceCallback
{
public:
    static constexpr int maxTracks = 128;

    struct TrackState
    {
        std::atomic<bool> armed { false };
        std::atomic<int> inputChannel { 0 };
        juce::String name;
        std::atomic<float> ppmLevel { 0.0f };
        std::atomic<float> vuLevel { 0.0f };
        float vuState = 0.0f; // audio thread's smoother state; equals vuLevel after each block
    };

    RecorderEngine();
    ~RecorderEngine() override;

    //==============================================================================
    // Message thread. A slot index outside 0..127 gets the neutral value and changes nothing.
    void loadProject (const ProjectDef& newProject);
    void setOutputDirectory (const juce::File& directory);
    void setSessionName (const juce::String& name);
    void setArmed (int slot, bool shouldBeArmed);
    void setAutoSplitMinutes (int minutes);
    void startRecording();
    void stopRecording();

    // Any thread.
    bool isArmed (int slot) const;
    int armedCount() const;
    int trackCount() const;
    juce::String getTrackName (int slot) const;
    float getPPMLevel (int slot) const;
    float getVULevel (int slot) const;
    WaveformBuffer* getWaveformBuffer (int slot);
    TrackRingBuffer* getRingBuffer (int slot); // only for a consumer while no disk writer runs
    double getRecordingSeconds() const;
    juce::int64 droppedSamples (int slot) const;
    juce::int64 totalDroppedSamples() const;
    float ringFillRatio (int slot) const;
    float maxRingFillRatio() const;

    // Message thread (they go through the disk writer, which only that thread replaces).
    juce::int64 bytesWritten() const;
    int currentSegmentIndex() const;
    int diskWriteErrors() const;

    const juce::File& getOutputDirectory() const noexcept { return outputDirectory; }
    const juce::String& getSessionName() const noexcept { return sessionName; }
    int getAutoSplitMinutes() const noexcept { return autoSplitMinutes; }

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

    //==============================================================================
    std::atomic<bool> recording { false };
    double sampleRate = 48000.0; // the device's rate; set at each device start

private:
    friend class DiskWriter;

    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < maxTracks; }
    void meterAndRecordSlot (int slot, const float* input, int numSamples, bool isRecording) noexcept;

    std::array<std::unique_ptr<TrackRingBuffer>, maxTracks> rings;
    std::array<std::unique_ptr<WaveformBuffer>, maxTracks> waveforms;
    std::array<TrackState, maxTracks> tracks;
    std::array<std::atomic<juce::int64>, maxTracks> droppedCounts {};
    std::array<std::unique_ptr<DropGapQueue>, maxTracks> dropGaps;
    int numTracks = 0;
    ProjectDef project;
    std::atomic<juce::int64> samplesRecorded { 0 };
    std::atomic<bool> callbackActive { false }; // audio thread; seq_cst set, release clear
    int numActiveInputs = 0;
    int autoSplitMinutes = 0;
    float ppmDecay = 0.9999f;
    float vuCoeff = 0.9f;
    juce::File outputDirectory;
    juce::String sessionName { "Session" };
    std::unique_ptr<DiskWriter> diskWriter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderEngine)
};
