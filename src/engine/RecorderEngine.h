// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Destination.h"
#include "DropGapQueue.h"
#include "LtcReader.h"
#include "LtcRing.h"
#include "PreRecordHistory.h"
#include "TakeDescription.h"
#include "TakeSettings.h"
#include "TrackMeters.h"
#include "TrackRingBuffer.h"
#include "TrackTable.h"
#include "WaveformBuffer.h"
#include "project/ProjectDef.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** The real-time core: the audio callback of the one input device, which
    meters every track (TrackMeters) of the track table (TrackTable) and, during
    a take, hands each armed track's blocks to the rings of every destination
    (Destination: the output folder and the mirror), whose disk threads write
    the take's files from its description; and the capture of a take.

    Threads:
    - audio thread: audioDeviceIOCallbackWithContext only; no lock, allocation or
      system call.
    - message thread (asserted): loadProject, setArmed, the start and end of a
      capture or recording, and the device-start notification (JUCE starts
      devices from it). Nothing there waits for the disk, except
      waitUntilFinished() and the destructor.
    - any thread: the getters below, and the device stop and error
      notifications: JACK's shutdown arrives on JACK's own thread, so those are
      handed to the message thread before they reach the session.

    Shared state and orders:
    - ring positions: see TrackRingBuffer; drop positions: see DropGapQueue.
    - recording, callbackActive: sequentially consistent (see endCapture);
      recording is written by the message thread only.
    - output, mirror (Destination): the audio thread produces into their
      rings, their disk threads consume; mirror is made and given back by the
      message thread while no capture runs;
      mirroring: set by it before `recording` (whose sequentially consistent
      store publishes both), read by the callback only while recording.
    - the ring sets' drop counts, samplesRecorded: relaxed additions by the audio thread, reset
      by the message thread while no capture runs (before `recording` is set).
      While the device is stopped during a take, the message thread adds the
      device's absence to samplesRecorded and the gap queues (the device's
      stop and start order this with the callback).
    - deviceRunning, runningDevice, deviceStoppedAtMs, interruptions,
      interruptionSilence: atomics written at the device's start and stop,
      read anywhere.
    - levels and waveforms: see TrackMeters; arming, inputs and names: see
      TrackTable.
    - sampleRate: a relaxed atomic written at the device start.
    - blocksHeard: counted by the callback, its only writer (relaxed), read by the message
      thread, which alone keeps liveSeen and liveSeenAtMs.
    - liveHistory: replaced by the message thread (sequentially consistent), which
      then waits until no block is in flight before the old one may go;
      historyRestart: set by the message thread, taken by the callback.
    - the meters' ballistics and the table's input map: written at the device
      start, before JUCE lets the device call the callback (its callback lock
      orders them).
*/
class RecorderEngine final : public juce::AudioIODeviceCallback,
                             private juce::AsyncUpdater
{
public:
    static constexpr int maxTracks = RingSet::slots;
    static constexpr int maxInputChannels = TrackTable::maxInputChannels;

    /** How long a stop waits for a block still in flight to land in the rings. */
    static constexpr int lastBlockWaitMs = 1000;

    /** How long without a block before the meters stop showing the last one. */
    static constexpr double liveLevelsMs = 400.0;

    RecorderEngine();
    ~RecorderEngine() override;

    //==============================================================================
    // Message thread. A slot index outside 0..127 changes nothing.
    void loadProject (const ProjectDef& newProject);
    void setArmed (int slot, bool shouldBeArmed);

    /** The pre-record in seconds (a PreRecordHistory choice; else off). Its
        memory is made here, or when a device starts at another rate, never in
        the callback. Ignored while a take runs or is being written. */
    void setPreRecordSeconds (int seconds);
    int getPreRecordSeconds() const noexcept { return preRecordSeconds; }

    /** Between takes, once the output folder has the last take: a pre-record
        that take still reads (a mirror writing in the background) is
        replaced by a fresh one, so that the next take has its own. */
    void renewHeldPreRecord();

    /** Test and measuring hook: the pre-record's memory now, in bytes. */
    size_t preRecordBytes() const;

    /** Starts a take: beginCapture, then a DiskWriter on the take's description,
        and, with a mirror folder, a second one on the mirror's rings into that
        folder: the same files, written independently. Ignored while a take
        runs or the last one is still being written to the output folder. A
        mirror still writing an earlier take goes on with it in the background
        and this take has none (hasMirror() is false). */
    void startRecording (const TakeSettings& settings);

    /** Ends the take at once: endCapture, after which the take's length is
        fixed. The disk thread goes on writing what was captured, however long
        that takes (isFinishing); the take's figures stay readable until the next. */
    void stopRecording();

    /** True from a stop until the output folder's disk thread has written the
        take's last sample and closed its files. */
    bool isFinishing() const;

    /** Seconds of captured audio the output folder's disk thread still has to
        write (of the track furthest behind); 0 when nothing waits. */
    double secondsToFinish() const;

    /** The mirror's disk thread is writing: the running take's, or an ended
        one's in the background. */
    bool isMirrorWriting() const;

    /** Seconds of captured audio the mirror still has to write; 0 when nothing waits. */
    double mirrorSecondsToFinish() const;

    /** Blocks until both disk threads have written the take, without a time limit. */
    void waitUntilFinished();

    /** Between takes, when the program ends: a mirror still writing an ended
        take is let go on by itself for as long as the process lives, never
        waited for (its files stay as its disk has them, valid to within a
        second, and are mended when a recorder next opens that folder). This
        engine has no mirror afterwards. */
    void leaveMirrorWriting();

    /** Message thread: a mirror was left writing (the process should end
        without running its static destructors under that thread). */
    static bool hasLeftAMirrorWriting();

    /** The audio side of a take alone: resets the rings and counters, lets the
        callback fill the rings, then creates the folder and fixes the take's
        files (stem, track file names) and its pre-record (what the history
        holds up to the chosen time) in the description it returns. Whoever
        calls it owns the draining of the rings (startRecording hands them to its
        DiskWriter). Ignored, with an empty description, while a capture runs
        or the last take is still being written. */
    TakeDescription beginCapture (const TakeSettings& settings);

    /** The description of the running or last take (empty before the first). */
    const TakeDescription& getTake() const noexcept { return take; }

    /** Stops filling the rings, after any block in flight has landed, so that
        every track ends on the same block. */
    void endCapture();

    /** During a capture: a marker at the samples captured so far, into the
        take's marker list (which the take's files get as they close).
        Nothing otherwise. */
    std::optional<TakeMarker> addMarker (const juce::String& name);

    /** Samples at `rate` from the local midnight before `time` to it, by the clock. */
    static juce::int64 samplesSinceMidnight (const juce::Time& time, int rate);

    /** Where a take stamped from LTC took its time reference from. */
    enum class TimecodeSource
    {
        none, // not stamped from LTC
        ltc, // the frames on the input at the take's start
        freeRunning, // the last frame heard before, counted on by the clock
        computerClock // no frame heard since the device started: the time of day
    };

    // Message thread: the running or last take's source, and its time
    // reference at a place on the engine's clock (the take's own count,
    // with any device gaps, not the timecode now).
    TimecodeSource takeTimecodeSource() const noexcept { return timecodeSource; }
    juce::int64 takeTimeReferenceAt (juce::int64 clockPosition) const;

    /** Any thread: the timecode found on the project's LTC input. */
    LtcReader::Reading timecodeReading() const { return ltcReader.reading(); }

    /** Any thread: samples the callback has taken since this engine was made. */
    juce::int64 clockNow() const noexcept { return clock.load (std::memory_order_acquire); }

    /** Called on the message thread when the device stopped or failed during a
        take. The take stays open; when a device starts again at the same rate
        it goes on, the time between in its files as silence (onDeviceResumed,
        with that silence in samples). A device at another rate ends the take
        (onTakeEndedByDevice). */
    std::function<void()> onDeviceLost;
    std::function<void (juce::int64 silentSamples)> onDeviceResumed;
    std::function<void()> onTakeEndedByDevice;

    //==============================================================================
    // Any thread.
    bool isRecording() const noexcept { return recording.load(); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    bool isArmed (int slot) const;
    int inputChannelOf (int slot) const { return trackTable.inputChannelOf (slot); } // the hardware input, from 0
    int armedCount() const;
    int trackCount() const;
    juce::String getTrackName (int slot) const;
    float getPPMLevel (int slot) const;
    float getVULevel (int slot) const;

    /** The track's overs (see TrackMeters) since they were last cleared: by
        clearOvers (message thread) or by the start of a take. */
    int oversOf (int slot) const;
    void clearOvers (int slot);

    /** Message thread: a block came within liveLevelsMs, so that the levels
        are the input's now; else they are the last ones heard (the device is
        lost or stalled), which the meters must not show as live. */
    bool areLevelsLive() const;

    WaveformBuffer* getWaveformBuffer (int slot);
    const WaveformBuffer* getWaveformBuffer (int slot) const;
    TrackRingBuffer* getRingBuffer (int slot); // test and measuring hook: for a consumer while no disk writer runs
    double getRecordingSeconds() const;
    juce::int64 samplesCaptured() const noexcept { return samplesRecorded.load (std::memory_order_relaxed); }
    juce::int64 droppedSamples (int slot) const; // the output folder's ring
    float ringFillRatio (int slot) const; // the same; test hook

    // Message thread: whether a track's hardware input is among the device's
    // active inputs and fed (an armed one without records silence in its
    // place), and how many armed tracks are without while a device runs.
    bool hasInput (int slot) const;
    void setUnfedInputs (const juce::BigInteger& inputs) { trackTable.setUnfedInputs (inputs); } // see TrackTable
    int armedTracksWithoutInput() const;

    /** The running device's count of over- and underruns, where it keeps one. */
    int deviceXRuns() const;

    // Any thread: whether a device delivers, and how often it stopped during
    // the running or last take.
    bool isDeviceRunning() const noexcept { return deviceRunning.load(); }
    int deviceInterruptions() const noexcept { return interruptions.load(); }
    /** The silence those stops put into the take's files, in samples: 0 when
        the device came back each time before a block was missed. */
    juce::int64 interruptionSilenceSamples() const noexcept { return interruptionSilence.load(); }

    /** Message thread (they go through the last take's disk writers, which
        only that thread replaces): what the output folder or the mirror has
        of the running take, or of the last one; all zero for a mirror the
        take did not have. */
    DestinationFigures figuresOf (DestinationRole role) const;

    /** Message thread: makes the mirror's rings now (or gives them back), so
        that a take with a mirror does not wait for them. Ignored while a take
        runs or is being written, to either folder. */
    void prepareMirror (bool wanted);

    /** Message thread: the running or last take is written to a mirror too. */
    bool hasMirror() const;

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

private:
    static bool isValidSlot (int slot) noexcept { return TrackTable::isValidSlot (slot); }
    bool makeFolders (const TakeSettings& settings);
    void resetRings (int count, bool mirrored);
    void startCapturing (bool mirrored);
    void describeTake (const TakeSettings& settings, bool mirrored, int count);
    void endTakeForDevice();
    void waitForBlockInFlight() const;
    void useHistory (int seconds, double rate);
    void fillTheDeviceGap (int blockSize);
    void readTimecodeFrom (const ProjectDef& project);
    void stampFromTimecode (const ProjectDef::TimeReference reference);
    juce::int64 waitForCaptureStart() const;
    void handleAsyncUpdate() override;
    std::vector<const Destination*> destinations() const; // the output's and the mirror's
    std::vector<Destination*> destinations();

    Destination output; // the output folder's rings and disk writer
    std::unique_ptr<Destination> mirror; // the mirror folder's, made when a mirror is wanted
    std::atomic<bool> mirroring { false }; // the running take writes a mirror
    TrackTable trackTable;
    TrackMeters meters;
    std::atomic<double> sampleRate { 48000.0 }; // the device's rate; set at each device start
    juce::String frameRate; // the project's; message thread
    std::atomic<juce::int64> samplesRecorded { 0 };
    std::atomic<bool> recording { false };
    std::atomic<bool> callbackActive { false }; // audio thread; seq_cst set, release clear
    std::atomic<juce::uint32> blocksHeard { 0 };
    mutable juce::uint32 liveSeen = 0; // message thread: blocksHeard at liveSeenAtMs
    mutable double liveSeenAtMs = 0.0;
    std::atomic<bool> deviceRunning { false }; // set at the device start, cleared at its stop (any thread)
    std::atomic<juce::AudioIODevice*> runningDevice { nullptr }; // the same; JUCE deletes a device only after its stop
    std::atomic<double> deviceStoppedAtMs { 0.0 }; // monotonic time of a stop during a take (any thread); 0: none
    std::atomic<int> interruptions { 0 }; // device stops during the take (any thread)
    std::atomic<juce::int64> interruptionSilence { 0 }; // samples of silence the stops put in (any thread)
    int preRecordSeconds = 0; // message thread
    std::shared_ptr<PreRecordHistory> history; // message thread; a take's description shares it
    std::atomic<PreRecordHistory*> liveHistory { nullptr }; // the one the callback writes
    std::atomic<bool> historyRestart { false }; // the message thread asks the callback to begin it anew
    bool historyKept = false; // audio thread: the last block went into the history
    TakeDescription take; // a copy of the last take's description; message thread

    // Timecode. The clock counts the samples of every block the callback
    // takes (its only writer; release, so that the LTC ring's samples
    // before it are seen with it); the callback writes the LTC input into
    // the ring at the clock, and the clock where the first block of a take
    // began into captureStartClock (reset to -1 by the message thread
    // before `recording`).
    std::atomic<juce::int64> clock { 0 };
    std::atomic<juce::int64> captureStartClock { -1 };
    std::atomic<int> ltcInput { -1 }; // the hardware input read as LTC; -1: none (message thread writes)
    bool lastBlockRecorded = false; // audio thread
    std::atomic<double> lastStopMs { 0.0 }; // monotonic time of the last device stop (any thread)
    LtcRing ltcRing;
    LtcReader ltcReader { ltcRing, clock };
    juce::int64 takeClockStart = 0; // message thread: the clock at the take's first sample (pre-record included)
    TimecodeSource timecodeSource = TimecodeSource::none; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderEngine)
};
