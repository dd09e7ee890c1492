// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderEngine.h"

#include "DiskWriter.h"
#include "FileNames.h"
#include "RecordingFormat.h"
#include <utility>

#include <cmath>

RecorderEngine::RecorderEngine()
{
    // All sample memory exists, zero-filled, from here on: neither the audio
    // thread nor the start of a recording allocates.
    for (int i = 0; i < maxTracks; ++i)
        waveforms[(size_t) i] = std::make_unique<WaveformBuffer>();

    // Until a device says which of its inputs are active, all of them count.
    for (int k = 0; k < maxInputChannels; ++k)
        packedIndices[(size_t) k] = k;

    setNames ({});
    history = std::make_shared<PreRecordHistory>();
    liveHistory.store (history.get());
}

RecorderEngine::~RecorderEngine()
{
    cancelPendingUpdate();
    stopRecording();
    waitUntilFinished();
}

//==============================================================================
void RecorderEngine::loadProject (const ProjectDef& project)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const int count = juce::jmin ((int) project.tracks.size(), maxTracks);
    juce::StringArray newNames;

    for (int i = 0; i < maxTracks; ++i)
    {
        auto& slot = tracks[(size_t) i];

        if (i < count)
        {
            const auto& def = project.tracks[(size_t) i];
            newNames.add (def.name);
            slot.inputChannel.store (def.inputChannel, std::memory_order_relaxed);
            slot.armed.store (def.armed, std::memory_order_relaxed);
        }
        else
        {
            slot.armed.store (false, std::memory_order_relaxed);
            slot.inputChannel.store (0, std::memory_order_relaxed);
            slot.ppmLevel.store (0.0f);
            slot.vuLevel.store (0.0f);
            slot.vuState = 0.0f;
            primary.reset (i);
        }
    }

    setNames (std::move (newNames));
    frameRate = project.frameRate;
    historyRestart.store (true); // the tracks may hear other inputs now
    numTracks.store (count, std::memory_order_relaxed);
}

void RecorderEngine::setNames (juce::StringArray newNames)
{
    std::atomic_store (&names, Names (std::make_shared<const juce::StringArray> (std::move (newNames))));
}

void RecorderEngine::setArmed (int slot, bool shouldBeArmed)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isValidSlot (slot))
        tracks[(size_t) slot].armed.store (shouldBeArmed, std::memory_order_relaxed);
}

void RecorderEngine::setPreRecordSeconds (int seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing())
        return;

    preRecordSeconds = PreRecordHistory::validSeconds (seconds);
    useHistory (preRecordSeconds, getSampleRate());
}

size_t RecorderEngine::preRecordBytes() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return history->bytesAllocated();
}

// A history of another size, or one a take still reads, is replaced: the
// callback moves to the new one, and the old one goes once no block writes it
// and no take reads it. Otherwise it only begins anew.
void RecorderEngine::useHistory (int seconds, double rate)
{
    const int perSlot = seconds * juce::roundToInt (rate);

    if (history->capacity() == perSlot && ! history->isHeld())
    {
        historyRestart.store (true);
        return;
    }

    auto fresh = std::make_shared<PreRecordHistory>();
    fresh->allocate (maxTracks, perSlot);
    liveHistory.store (fresh.get());
    waitForBlockInFlight();
    history = std::move (fresh);
}

void RecorderEngine::waitForBlockInFlight() const
{
    for (int waited = 0; callbackActive.load() && waited < lastBlockWaitMs; ++waited)
        juce::Thread::sleep (1);
}

void RecorderEngine::startRecording (const TakeSettings& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing())
        return;

    diskWriter.reset(); // the last take's, finished
    mirrorWriter.reset();
    diskWriter = std::make_unique<DiskWriter> (beginCapture (settings));

    if (mirroring.load())
    {
        auto copy = take;
        copy.folder = settings.mirrorFolder;

        for (auto& track : copy.tracks)
        {
            track.ring = &mirror->ring (track.slot);
            track.gaps = &mirror->gaps (track.slot);
        }

        mirrorWriter = std::make_unique<DiskWriter> (std::move (copy));
        mirrorWriter->startThread (juce::Thread::Priority::highest);
    }

    diskWriter->startThread (juce::Thread::Priority::highest);
}

void RecorderEngine::prepareMirror (bool wanted)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing())
        return;

    if (! wanted)
    {
        mirrorWriter.reset(); // the last take's, finished: its figures go with its rings
        mirror.reset();
    }
    else if (mirror == nullptr)
        mirror = std::make_unique<RingSet>();
}

void RecorderEngine::stopRecording()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! recording.load())
        return;

    endCapture();

    for (auto* writer : { diskWriter.get(), mirrorWriter.get() })
    {
        if (writer != nullptr)
        {
            writer->signalThreadShouldExit();
            writer->notify();
        }
    }
}

bool RecorderEngine::isFinishing() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto running = [] (const std::unique_ptr<DiskWriter>& writer)
    { return writer != nullptr && writer->isThreadRunning(); };

    return ! recording.load() && (running (diskWriter) || running (mirrorWriter));
}

double RecorderEngine::secondsToFinish() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isFinishing())
        return 0.0;

    auto waiting = diskWriter->samplesWaiting();

    if (mirrorWriter != nullptr)
        waiting = juce::jmax (waiting, mirrorWriter->samplesWaiting());

    return (double) waiting / juce::jmax (1.0, getSampleRate());
}

void RecorderEngine::waitUntilFinished()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load())
        return;

    for (auto* writer : { diskWriter.get(), mirrorWriter.get() })
        if (writer != nullptr)
            writer->stopThread (-1);
}

TakeDescription RecorderEngine::beginCapture (const TakeSettings& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing())
        return {};

    settings.folder.createDirectory();
    const bool mirrored = settings.mirrorFolder != juce::File() && settings.mirrorFolder != settings.folder;

    if (mirrored)
    {
        settings.mirrorFolder.createDirectory();
        prepareMirror (true);
    }

    // Which tracks get a file is fixed here; two armed tracks with the same name
    // must still get two files.
    const int count = trackCount();
    juce::StringArray trackNames;
    juce::Array<bool> armed;

    for (int i = 0; i < count; ++i)
    {
        trackNames.add (getTrackName (i));
        armed.add (isArmed (i));
        primary.reset (i);

        if (mirrored)
            mirror->reset (i);
    }

    samplesRecorded.store (0);
    interruptions.store (0);
    deviceStoppedAtMs.store (0.0);
    mirroring.store (mirrored);
    recording.store (true);

    // The history ends where the rings begin once the block in flight is in.
    waitForBlockInFlight();

    take = {};
    take.sampleRate = (int) getSampleRate();
    take.history = history;
    take.preRecordSamples = preRecordSeconds > 0 ? history->length (history->capacity()) : 0;
    samplesRecorded.fetch_add (take.preRecordSamples);

    for (int i = 0; i < count; ++i)
        waveforms[(size_t) i]->startTake ((juce::uint32) (take.preRecordSamples + WaveformBuffer::samplesPerColumn - 1) / WaveformBuffer::samplesPerColumn);
    take.started = juce::Time::getCurrentTime() - juce::RelativeTime::seconds ((double) take.preRecordSamples / juce::jmax (1, take.sampleRate));
    take.folder = settings.folder;
    take.sessionName = settings.sessionName;
    take.frameRate = frameRate.isNotEmpty() ? frameRate : juce::String (ProjectDef::defaultFrameRate);
    take.splitMinutes = settings.splitMinutes;
    take.markers = std::make_shared<MarkerList>();
    take.fileUidSeed = juce::Uuid().toString();

    if (settings.timeReference == ProjectDef::TimeReference::timeOfDay)
        take.timeReferenceOrigin = samplesSinceMidnight (take.started, take.sampleRate);

    juce::Array<juce::File> folders { settings.folder };

    if (mirrored)
        folders.add (settings.mirrorFolder);

    const auto takeNames = FileNames::nameTake (folders, settings.sessionName, take.started.formatted ("%Y%m%d_%H%M%S"), trackNames, armed);
    take.takeStem = takeNames.stem;

    for (int i = 0; i < count; ++i)
        take.tracks.push_back ({ i, armed[i], takeNames.tracks[i], trackNames[i], tracks[(size_t) i].inputChannel.load (std::memory_order_relaxed), &primary.ring (i), &primary.gaps (i) });

    return take;
}

std::optional<TakeMarker> RecorderEngine::addMarker (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! recording.load())
        return {};

    return take.markers->add (name, samplesRecorded);
}

// By the clock's reading, not the time elapsed since midnight, so that on the
// day the clocks change it still matches a camera's time-of-day timecode.
juce::int64 RecorderEngine::samplesSinceMidnight (const juce::Time& time, int rate)
{
    const juce::int64 ms = ((time.getHours() * 60 + time.getMinutes()) * 60 + time.getSeconds()) * 1000LL + time.getMilliseconds();
    return ms * rate / 1000;
}

void RecorderEngine::endCapture()
{
    JUCE_ASSERT_MESSAGE_THREAD

    recording.store (false);

    // A block that saw `recording` still true may be on its way into the rings.
    // Let it land before the disk thread's final pass, so that every file ends
    // on the same block. (Sequentially consistent on both sides: either that
    // block saw false, or we see it in flight.)
    waitForBlockInFlight();
}

//==============================================================================
bool RecorderEngine::isArmed (int slot) const
{
    return isValidSlot (slot) && tracks[(size_t) slot].armed.load (std::memory_order_relaxed);
}

int RecorderEngine::armedCount() const
{
    int count = 0;

    for (int i = 0; i < numTracks.load (std::memory_order_relaxed); ++i)
        if (tracks[(size_t) i].armed.load (std::memory_order_relaxed))
            ++count;

    return count;
}

int RecorderEngine::trackCount() const
{
    const int count = numTracks.load (std::memory_order_relaxed);
    return count > 0 ? count : numActiveInputs.load (std::memory_order_relaxed);
}

juce::String RecorderEngine::getTrackName (int slot) const
{
    if (! isValidSlot (slot))
        return {};

    const auto current = std::atomic_load (&names);
    const auto& name = (*current)[slot];
    return name.isNotEmpty() ? name : "Ch " + juce::String (slot + 1);
}

float RecorderEngine::getPPMLevel (int slot) const
{
    return isValidSlot (slot) ? tracks[(size_t) slot].ppmLevel.load (std::memory_order_relaxed) : 0.0f;
}

float RecorderEngine::getVULevel (int slot) const
{
    return isValidSlot (slot) ? tracks[(size_t) slot].vuLevel.load (std::memory_order_relaxed) : 0.0f;
}

WaveformBuffer* RecorderEngine::getWaveformBuffer (int slot)
{
    return const_cast<WaveformBuffer*> (std::as_const (*this).getWaveformBuffer (slot));
}

const WaveformBuffer* RecorderEngine::getWaveformBuffer (int slot) const
{
    return isValidSlot (slot) ? waveforms[(size_t) slot].get() : nullptr;
}

TrackRingBuffer* RecorderEngine::getRingBuffer (int slot)
{
    return isValidSlot (slot) ? &primary.ring (slot) : nullptr;
}

double RecorderEngine::getRecordingSeconds() const
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? (double) samplesRecorded.load() / rate : 0.0;
}

juce::int64 RecorderEngine::droppedSamples (int slot) const
{
    return isValidSlot (slot) ? primary.dropped (slot) : 0;
}

juce::int64 RecorderEngine::totalDroppedSamples() const
{
    juce::int64 total = 0;

    for (int i = 0; i < numTracks.load (std::memory_order_relaxed); ++i)
        total += primary.dropped (i);

    return total;
}

float RecorderEngine::ringFillRatio (int slot) const
{
    return isValidSlot (slot) ? (float) primary.ring (slot).getFill() / (float) TrackRingBuffer::maxFill : 0.0f;
}

float RecorderEngine::maxRingFillRatio() const
{
    float highest = 0.0f;

    for (int i = 0; i < numTracks.load (std::memory_order_relaxed); ++i)
        if (isArmed (i))
            highest = juce::jmax (highest, ringFillRatio (i));

    return highest;
}

juce::int64 RecorderEngine::bytesWritten() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return diskWriter != nullptr ? diskWriter->getBytesWritten() : 0;
}

int RecorderEngine::currentSegmentIndex() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return diskWriter != nullptr ? diskWriter->getSegmentIndex() : 1;
}

int RecorderEngine::diskWriteErrors() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return diskWriter != nullptr ? diskWriter->getWriteErrors() : 0;
}

bool RecorderEngine::hasMirror() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return mirrorWriter != nullptr;
}

juce::int64 RecorderEngine::mirrorBytesWritten() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return mirrorWriter != nullptr ? mirrorWriter->getBytesWritten() : 0;
}

int RecorderEngine::mirrorWriteErrors() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return mirrorWriter != nullptr ? mirrorWriter->getWriteErrors() : 0;
}

juce::int64 RecorderEngine::mirrorDroppedSamples() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::int64 total = 0;

    if (mirrorWriter != nullptr)
        for (const auto& track : take.tracks)
            total += mirror->dropped (track.slot);

    return total;
}

float RecorderEngine::mirrorMaxFillRatio() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    float highest = 0.0f;

    if (mirrorWriter != nullptr)
        for (const auto& track : take.tracks)
            highest = juce::jmax (highest, (float) mirror->ring (track.slot).getFill() / (float) TrackRingBuffer::maxFill);

    return highest;
}

//==============================================================================
void RecorderEngine::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                       int numInputChannels,
                                                       float* const*,
                                                       int,
                                                       int numSamples,
                                                       const juce::AudioIODeviceCallbackContext&)
{
    callbackActive.store (true);

    // One reading for the whole block: every track takes this block, or none does,
    // so the files of a take start and end on the same sample.
    const bool isRecording = recording.load();

    // Between takes every track's input also goes into the pre-record history
    // (silence for a track without input), unless a take still reads it.
    auto* const preRecord = isRecording ? nullptr : liveHistory.load();
    auto* const mirrorRings = isRecording && mirroring.load (std::memory_order_relaxed) ? mirror.get() : nullptr;
    const bool keepHistory = preRecord != nullptr && preRecord->isWritable();

    const int count = numTracks.load (std::memory_order_relaxed);

    for (int i = 0; i < count; ++i)
    {
        const int packed = packedIndexOf (tracks[(size_t) i].inputChannel.load (std::memory_order_relaxed));
        const auto* input = packed >= 0 && packed < numInputChannels ? inputChannelData[packed] : nullptr;
        const bool armed = tracks[(size_t) i].armed.load (std::memory_order_relaxed);

        if (input != nullptr)
            meterSlot (i, input, numSamples);

        // A track whose input is not active records silence in its place; one
        // not armed keeps its place in the take's time, should it record later.
        for (auto* rings : { isRecording ? &primary : nullptr, mirrorRings })
        {
            if (rings == nullptr)
                continue;

            if (armed)
                rings->record (i, input, numSamples);
            else
                rings->skip (i, numSamples, false);
        }

        if (keepHistory)
            preRecord->writeSlot (i, input, numSamples);
    }

    if (isRecording)
        samplesRecorded.fetch_add (numSamples, std::memory_order_relaxed);

    // A block left out (a take, a hold) or a restart breaks the history.
    if (keepHistory)
    {
        const bool restart = historyRestart.exchange (false);
        preRecord->endBlock (numSamples, historyKept && ! restart);
    }

    historyKept = keepHistory;

    callbackActive.store (false, std::memory_order_release);
}

namespace
{
// Eight running sums, so that the compiler can keep them in one vector register.
float sumOfSquares (const float* x, int n) noexcept
{
    float partial[8] = {};
    int j = 0;

    for (; j + 8 <= n; j += 8)
        for (int k = 0; k < 8; ++k)
            partial[k] += x[j + k] * x[j + k];

    float sum = 0.0f;

    for (; j < n; ++j)
        sum += x[j] * x[j];

    for (float p : partial)
        sum += p;

    return sum;
}
} // namespace

void RecorderEngine::meterSlot (int slot, const float* input, int numSamples) noexcept
{
    auto& track = tracks[(size_t) slot];
    auto& wave = *waveforms[(size_t) slot];

    // The block is scanned once per waveform column it touches; the column
    // extremes also give the block's peak. Columns start from 0 on both sides.
    float peak = track.ppmLevel.load (std::memory_order_relaxed) * std::pow (ppmDecay, (float) numSamples);

    for (int j = 0; j < numSamples;)
    {
        const int n = juce::jmin (numSamples - j, WaveformBuffer::samplesPerColumn - wave.bucketCount);
        const auto range = juce::FloatVectorOperations::findMinAndMax (input + j, n);
        wave.bucketHigh = juce::jmax (wave.bucketHigh, range.getEnd());
        wave.bucketLow = juce::jmax (wave.bucketLow, -range.getStart());
        peak = juce::jmax (peak, range.getEnd(), -range.getStart());
        wave.bucketCount += n;
        j += n;

        if (wave.bucketCount == WaveformBuffer::samplesPerColumn)
        {
            const auto count = wave.writeCount.load (std::memory_order_relaxed);
            wave.columns[count % WaveformBuffer::numColumns] = { -wave.bucketLow, wave.bucketHigh };
            wave.writeCount.store (count + 1, std::memory_order_release);
            wave.bucketHigh = 0.0f;
            wave.bucketLow = 0.0f;
            wave.bucketCount = 0;
        }
    }

    track.ppmLevel.store (peak, std::memory_order_relaxed);

    // A zero-length block leaves the VU where it is.
    if (numSamples > 0)
    {
        const float rms = std::sqrt (sumOfSquares (input, numSamples) / (float) numSamples);
        track.vuState = vuCoeff * track.vuState + (1.0f - vuCoeff) * rms;
        track.vuLevel.store (track.vuState, std::memory_order_relaxed);
    }
}

void RecorderEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A take goes on across a device stop, the time without audio in its files
    // as silence; audio at another rate cannot join the same files.
    const auto rate = device->getCurrentSampleRate();
    const bool resuming = recording.load() && juce::roundToInt (rate) == juce::roundToInt (getSampleRate());

    if (! resuming)
        endTakeForDevice();

    sampleRate.store (rate, std::memory_order_relaxed);
    const auto active = device->getActiveInputChannels();
    numActiveInputs.store (active.countNumberOfSetBits(), std::memory_order_relaxed);
    mapInputs (active);
    deviceRunning.store (true);
    runningDevice.store (device);

    if (numTracks.load (std::memory_order_relaxed) == 0)
        useDefaultTracks (juce::jmin (numActiveInputs.load (std::memory_order_relaxed), maxTracks));

    const auto sr = (float) rate;
    const int blockSize = device->getCurrentBufferSizeSamples();
    ppmDecay = std::pow (10.0f, -ppmFallDb / (sr * 20.0f * ppmFallSeconds));
    vuCoeff = std::exp ((float) blockSize / (sr * -vuIntegrationSeconds));

    if (resuming)
        fillTheDeviceGap (blockSize);
    else
        useHistory (preRecordSeconds, rate); // the callback is not running yet

    // The rings are left alone: a take ended by this device may still be written from them.
    for (int i = 0; i < maxTracks; ++i)
    {
        if (! resuming)
            waveforms[(size_t) i]->reset();

        auto& slot = tracks[(size_t) i];
        slot.ppmLevel.store (0.0f);
        slot.vuLevel.store (0.0f);
        slot.vuState = 0.0f;
    }
}

// Without a project every input becomes an unarmed track of its own.
void RecorderEngine::useDefaultTracks (int count)
{
    juce::StringArray newNames;

    for (int i = 0; i < count; ++i)
    {
        auto& slot = tracks[(size_t) i];
        newNames.add ("Ch " + juce::String (i + 1));
        slot.inputChannel.store (i, std::memory_order_relaxed);
        slot.armed.store (false, std::memory_order_relaxed);
    }

    setNames (std::move (newNames));
    numTracks.store (count, std::memory_order_relaxed);
}

// The device hands the callback its active inputs only, packed in order: input
// k is at the number of active inputs below k.
void RecorderEngine::mapInputs (const juce::BigInteger& active)
{
    int packed = 0;

    for (int k = 0; k < maxInputChannels; ++k)
        packedIndices[(size_t) k] = active[k] ? packed++ : -1;
}

int RecorderEngine::packedIndexOf (int inputChannel) const noexcept
{
    return inputChannel >= 0 && inputChannel < maxInputChannels ? packedIndices[(size_t) inputChannel] : -1;
}

bool RecorderEngine::hasInput (int slot) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return isValidSlot (slot) && packedIndexOf (tracks[(size_t) slot].inputChannel.load (std::memory_order_relaxed)) >= 0;
}

int RecorderEngine::armedTracksWithoutInput() const
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! deviceRunning.load())
        return 0;

    int count = 0;

    for (int i = 0; i < numTracks.load (std::memory_order_relaxed); ++i)
        if (isArmed (i) && ! hasInput (i))
            ++count;

    return count;
}

int RecorderEngine::deviceXRuns() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* device = runningDevice.load();
    return device != nullptr ? juce::jmax (0, device->getXRunCount()) : 0;
}

// The device is gone or restarting (JACK restarts its device whenever the
// connected inputs change). The take stays open; its time is kept from here.
void RecorderEngine::audioDeviceStopped()
{
    runningDevice.store (nullptr);

    if (! deviceRunning.exchange (false) || ! recording.load())
        return;

    deviceStoppedAtMs.store (juce::Time::getMillisecondCounterHiRes());
    interruptions.fetch_add (1);

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

// Whole blocks of the new device for the time since the old one stopped, as
// silence in every track that records (a track not armed keeps its place).
// The callback is not running: the device starts it after this returns.
void RecorderEngine::fillTheDeviceGap (int blockSize)
{
    const auto stoppedAt = deviceStoppedAtMs.exchange (0.0);

    if (stoppedAt <= 0.0 || blockSize <= 0)
        return;

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - stoppedAt) / 1000.0;
    const auto gap = (juce::int64) std::llround (seconds * getSampleRate() / blockSize) * blockSize;

    for (int i = 0; i < numTracks.load (std::memory_order_relaxed); ++i)
    {
        primary.skip (i, gap, isArmed (i));

        if (mirroring.load())
            mirror->skip (i, gap, isArmed (i));
    }

    samplesRecorded.fetch_add (gap);

    if (onDeviceResumed)
        onDeviceResumed (gap);
}

void RecorderEngine::audioDeviceError (const juce::String&)
{
    audioDeviceStopped();
}

void RecorderEngine::handleAsyncUpdate()
{
    if (recording.load() && onDeviceLost)
        onDeviceLost();
}

void RecorderEngine::endTakeForDevice()
{
    if (! recording.load())
        return;

    stopRecording();

    if (onTakeEndedByDevice)
        onTakeEndedByDevice();
}
