// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderEngine.h"

#include "DiskWriter.h"
#include "FileNames.h"
#include "RecordingFormat.h"

#include <algorithm>
#include <cmath>
#include <utility>

RecorderEngine::RecorderEngine()
{
    // All sample memory exists, zero-filled, from here on (the meters' and
    // the rings' were made with them): neither the audio thread nor the start
    // of a recording allocates.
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

    // A slot the project leaves is heard no more.
    for (int i = trackTable.load (project); i < maxTracks; ++i)
    {
        meters.resetLevels (i);
        output.rings().reset (i);
    }

    frameRate = project.frameRate;
    historyRestart.store (true); // the tracks may hear other inputs now
    readTimecodeFrom (project);
}

void RecorderEngine::readTimecodeFrom (const ProjectDef& project)
{
    const bool reads = project.timeReference == ProjectDef::TimeReference::ltc;
    ltcInput.store (reads ? project.ltcInput : -1);

    if (reads)
        ltcReader.enable ((int) getSampleRate(), TimecodeRate::fromName (project.frameRate));
    else
        ltcReader.disable();
}

void RecorderEngine::setArmed (int slot, bool shouldBeArmed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    trackTable.setArmed (slot, shouldBeArmed);
}

void RecorderEngine::setPreRecordSeconds (int seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing())
        return;

    preRecordSeconds = PreRecordHistory::validSeconds (seconds);
    useHistory (preRecordSeconds, getSampleRate());
}

void RecorderEngine::renewHeldPreRecord()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! recording.load() && ! isFinishing() && history->isHeld())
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

    // The last take's figures go with its writers, which are finished (but a
    // mirror's that still writes in the background).
    output.forgetLastTake();

    if (mirror != nullptr && ! mirror->isWriting())
        mirror->forgetLastTake();

    const auto description = beginCapture (settings);
    output.startWriting (description, settings.folder);

    if (mirroring.load())
        mirror->startWriting (description, settings.mirrorFolder);
}

void RecorderEngine::prepareMirror (bool wanted)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing() || isMirrorWriting())
        return;

    if (! wanted)
        mirror.reset(); // the last take's is finished: its figures go with its rings
    else if (mirror == nullptr)
        mirror = std::make_unique<Destination>();
}

void RecorderEngine::stopRecording()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! recording.load())
        return;

    endCapture();

    for (auto* destination : destinations())
        destination->finishWriting();
}

std::vector<const Destination*> RecorderEngine::destinations() const
{
    std::vector<const Destination*> all { &output };

    if (mirror != nullptr)
        all.push_back (mirror.get());

    return all;
}

std::vector<Destination*> RecorderEngine::destinations()
{
    std::vector<Destination*> all;

    for (const auto* destination : std::as_const (*this).destinations())
        all.push_back (const_cast<Destination*> (destination));

    return all;
}

bool RecorderEngine::isFinishing() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return ! recording.load() && output.isWriting();
}

double RecorderEngine::secondsToFinish() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return isFinishing() ? (double) output.samplesWaiting() / juce::jmax (1.0, getSampleRate()) : 0.0;
}

bool RecorderEngine::isMirrorWriting() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return mirror != nullptr && mirror->isWriting();
}

double RecorderEngine::mirrorSecondsToFinish() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return isMirrorWriting() ? (double) mirror->samplesWaiting() / juce::jmax (1.0, getSampleRate()) : 0.0;
}

namespace
{
// Never freed: their threads write on until the process ends.
std::vector<std::unique_ptr<Destination>>& mirrorsLeftWriting()
{
    static auto* const left = new std::vector<std::unique_ptr<Destination>>();
    return *left;
}
} // namespace

void RecorderEngine::leaveMirrorWriting()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || ! isMirrorWriting())
        return;

    mirroring.store (false);
    mirrorsLeftWriting().push_back (std::move (mirror));
}

bool RecorderEngine::hasLeftAMirrorWriting()
{
    return ! mirrorsLeftWriting().empty();
}

void RecorderEngine::waitUntilFinished()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load())
        return;

    for (auto* destination : destinations())
        destination->waitUntilWritten();
}

// In this order: the folders, fresh rings for the tracks, the capture (from
// the next block on), then what the take is: its pre-record, names and times.
TakeDescription RecorderEngine::beginCapture (const TakeSettings& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (recording.load() || isFinishing())
        return {};

    const bool mirrored = makeFolders (settings);
    const int count = trackCount();
    resetRings (count, mirrored);
    startCapturing (mirrored);
    describeTake (settings, mirrored, count);
    return take;
}

bool RecorderEngine::makeFolders (const TakeSettings& settings)
{
    settings.folder.createDirectory();
    const bool mirrored = settings.mirrorFolder != juce::File() && settings.mirrorFolder != settings.folder && ! isMirrorWriting();

    if (mirrored)
    {
        settings.mirrorFolder.createDirectory();
        prepareMirror (true);
    }

    return mirrored;
}

void RecorderEngine::resetRings (int count, bool mirrored)
{
    for (int i = 0; i < count; ++i)
    {
        output.rings().reset (i);

        if (mirrored)
            mirror->rings().reset (i);
    }
}

// The history ends where the rings begin once the block in flight is in.
void RecorderEngine::startCapturing (bool mirrored)
{
    captureStartClock.store (-1);
    samplesRecorded.store (0);
    interruptions.store (0);
    interruptionSilence.store (0);
    deviceStoppedAtMs.store (0.0);
    mirroring.store (mirrored);
    recording.store (true);
    waitForBlockInFlight();
}

// Which tracks get a file is fixed here; two armed tracks with the same name
// must still get two files.
void RecorderEngine::describeTake (const TakeSettings& settings, bool mirrored, int count)
{
    juce::StringArray trackNames, fileNames;
    juce::Array<bool> armed;

    // Two digits, three from 100 tracks on, so that the numbers sort as text.
    for (int i = 0; i < count; ++i)
    {
        trackNames.add (getTrackName (i));
        fileNames.add (settings.numberedFileNames ? juce::String (i + 1).paddedLeft ('0', count >= 100 ? 3 : 2) + "_" + trackNames[i] : trackNames[i]);
        armed.add (isArmed (i));
    }

    take = {};
    take.sampleRate = (int) getSampleRate();
    take.history = history;
    // A restart the callback has not begun yet leaves nothing that belongs here.
    take.preRecordSamples = preRecordSeconds > 0 && ! historyRestart.load() ? history->length (history->capacity()) : 0;
    history->consume();
    samplesRecorded.fetch_add (take.preRecordSamples);

    for (int i = 0; i < count; ++i)
        meters.clearOvers (i);

    for (int i = 0; i < count; ++i)
        meters.waveform (i).startTake ((juce::uint32) (take.preRecordSamples + WaveformBuffer::samplesPerColumn - 1) / WaveformBuffer::samplesPerColumn);

    take.started = juce::Time::getCurrentTime() - juce::RelativeTime::seconds ((double) take.preRecordSamples / juce::jmax (1, take.sampleRate));
    take.folder = settings.folder;
    take.sessionName = settings.sessionName;
    take.frameRate = frameRate.isNotEmpty() ? frameRate : juce::String (ProjectDef::defaultFrameRate);
    take.splitMinutes = settings.splitMinutes;
    take.markers = std::make_shared<MarkerList>();
    take.fileUidSeed = juce::Uuid().toString();

    if (settings.timeReference == ProjectDef::TimeReference::timeOfDay)
        take.timeReferenceOrigin = samplesSinceMidnight (take.started, take.sampleRate);

    stampFromTimecode (settings.timeReference);

    juce::Array<juce::File> folders { settings.folder };

    if (mirrored)
        folders.add (settings.mirrorFolder);

    const auto takeNames = FileNames::nameTake (folders, settings.sessionName, take.started.formatted ("%Y%m%d_%H%M%S"), fileNames, armed);
    take.takeStem = takeNames.stem;
    take.maxNameBytes = takeNames.maxBytes;

    for (int i = 0; i < count; ++i)
        take.tracks.push_back ({ i, armed[i], takeNames.tracks[i], trackNames[i], trackTable.inputChannelOf (i), &output.rings().ring (i), &output.rings().gaps (i) });
}

// The take's first sample on the clock, then the timecode there: from the
// last frame read (heard now, or counted on from before), else the time of
// day. Its rate is the timecode's, whatever the project says.
void RecorderEngine::stampFromTimecode (const ProjectDef::TimeReference reference)
{
    timecodeSource = TimecodeSource::none;

    if (reference != ProjectDef::TimeReference::ltc)
        return;

    takeClockStart = waitForCaptureStart() - take.preRecordSamples;
    const auto reading = ltcReader.reading();

    if (reading.last && reading.last->sampleRate == take.sampleRate)
    {
        take.timeReferenceOrigin = reading.last->samplesSinceMidnightAt (takeClockStart);
        take.timecode = reading.last->rate;
        timecodeSource = reading.present ? TimecodeSource::ltc : TimecodeSource::freeRunning;
    }
    else
    {
        take.timeReferenceOrigin = samplesSinceMidnight (take.started, take.sampleRate);
        take.timecode = TimecodeRate::fromName (take.frameRate).value_or (TimecodeRate {});
        timecodeSource = TimecodeSource::computerClock;
    }

    take.frameRate = take.timecode->name();
}

// The first block that records, once it has begun (a block lasts far less
// than lastBlockWaitMs); without a running device, the clock now.
juce::int64 RecorderEngine::waitForCaptureStart() const
{
    for (int waited = 0; captureStartClock.load() < 0 && deviceRunning.load() && waited < lastBlockWaitMs; ++waited)
        juce::Thread::sleep (1);

    const auto start = captureStartClock.load();
    return start >= 0 ? start : clock.load();
}

juce::int64 RecorderEngine::takeTimeReferenceAt (juce::int64 clockPosition) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return take.timeReferenceOrigin + clockPosition - takeClockStart + interruptionSilence.load();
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
    return trackTable.isArmed (slot);
}

int RecorderEngine::armedCount() const
{
    return trackTable.armedCount();
}

int RecorderEngine::trackCount() const
{
    return trackTable.trackCount();
}

juce::String RecorderEngine::getTrackName (int slot) const
{
    return trackTable.nameOf (slot);
}

float RecorderEngine::getPPMLevel (int slot) const
{
    return isValidSlot (slot) ? meters.ppm (slot) : 0.0f;
}

float RecorderEngine::getVULevel (int slot) const
{
    return isValidSlot (slot) ? meters.vu (slot) : 0.0f;
}

bool RecorderEngine::areLevelsLive() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (const auto heard = blocksHeard.load (std::memory_order_relaxed); heard != liveSeen)
    {
        liveSeen = heard;
        liveSeenAtMs = now;
    }

    return liveSeen != 0 && now - liveSeenAtMs < liveLevelsMs;
}

int RecorderEngine::oversOf (int slot) const
{
    return isValidSlot (slot) ? meters.overs (slot) : 0;
}

void RecorderEngine::clearOvers (int slot)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isValidSlot (slot))
        meters.clearOvers (slot);
}

WaveformBuffer* RecorderEngine::getWaveformBuffer (int slot)
{
    return const_cast<WaveformBuffer*> (std::as_const (*this).getWaveformBuffer (slot));
}

const WaveformBuffer* RecorderEngine::getWaveformBuffer (int slot) const
{
    return isValidSlot (slot) ? &meters.waveform (slot) : nullptr;
}

TrackRingBuffer* RecorderEngine::getRingBuffer (int slot)
{
    return isValidSlot (slot) ? &output.rings().ring (slot) : nullptr;
}

double RecorderEngine::getRecordingSeconds() const
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? (double) samplesRecorded.load() / rate : 0.0;
}

juce::int64 RecorderEngine::droppedSamples (int slot) const
{
    return isValidSlot (slot) ? output.rings().dropped (slot) : 0;
}

float RecorderEngine::ringFillRatio (int slot) const
{
    return isValidSlot (slot) ? output.rings().fillRatio (slot) : 0.0f;
}

DestinationFigures RecorderEngine::figuresOf (DestinationRole role) const
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (role == DestinationRole::output)
        return output.figures (take);

    return hasMirror() ? mirror->figures (take) : DestinationFigures {};
}

bool RecorderEngine::hasMirror() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return mirroring.load() && mirror != nullptr && mirror->hasTake();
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
    blocksHeard.store (blocksHeard.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed); // its only writer: no locked add

    // One reading for the whole block: every track takes this block, or none does,
    // so the files of a take start and end on the same sample.
    const bool isRecording = recording.load();
    const auto blockStart = clock.load (std::memory_order_relaxed); // its only writer

    if (isRecording && ! lastBlockRecorded)
        captureStartClock.store (blockStart);

    lastBlockRecorded = isRecording;

    // The timecode input is read whether or not a track records it; one the
    // device does not deliver reads as silence.
    if (const int input = ltcInput.load (std::memory_order_relaxed); input >= 0)
    {
        const int packed = trackTable.packedIndexOf (input);
        ltcRing.write (blockStart, packed >= 0 && packed < numInputChannels ? inputChannelData[packed] : nullptr, juce::jmin (numSamples, LtcRing::largestBlock));
    }

    // Between takes every track's input also goes into the pre-record history
    // (silence for a track without input), unless a take still reads it.
    auto* const preRecord = isRecording ? nullptr : liveHistory.load();
    auto* const mirrorRings = isRecording && mirroring.load (std::memory_order_relaxed) ? &mirror->rings() : nullptr;
    const bool keepHistory = preRecord != nullptr && preRecord->isWritable();

    const int count = trackTable.projectTracks();

    for (int i = 0; i < count; ++i)
    {
        const int packed = trackTable.packedInputOf (i);
        const auto* input = packed >= 0 && packed < numInputChannels ? inputChannelData[packed] : nullptr;
        const bool armed = trackTable.isArmed (i);

        if (input != nullptr)
            meters.meter (i, input, numSamples);

        // A track whose input is not active records silence in its place; one
        // not armed keeps its place in the take's time, should it record later.
        for (auto* rings : { isRecording ? &output.rings() : nullptr, mirrorRings })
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

    clock.store (blockStart + numSamples, std::memory_order_release);
    callbackActive.store (false, std::memory_order_release);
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
    trackTable.mapInputs (device->getActiveInputChannels());
    deviceRunning.store (true);
    runningDevice.store (device);

    if (trackTable.projectTracks() == 0)
        trackTable.useDefaultTracks (juce::jmin (trackTable.trackCount(), maxTracks));

    const int blockSize = device->getCurrentBufferSizeSamples();
    meters.setBallistics (rate, blockSize);

    // The timecode counts the time without a device as time: a take's free-running goes on across it.
    const auto stoppedAt = lastStopMs.exchange (0.0);
    const auto stoppedFor = stoppedAt > 0.0 ? (juce::Time::getMillisecondCounterHiRes() - stoppedAt) / 1000.0 : 0.0;
    ltcReader.deviceRestarted (clock.load(), (juce::int64) std::llround (stoppedFor * rate), juce::roundToInt (rate));

    if (resuming)
        fillTheDeviceGap (blockSize);
    else
        useHistory (preRecordSeconds, rate); // the callback is not running yet

    // The rings are left alone: a take ended by this device may still be written from them.
    for (int i = 0; i < maxTracks; ++i)
    {
        if (! resuming)
            meters.waveform (i).reset();

        meters.resetLevels (i);
    }
}

bool RecorderEngine::hasInput (int slot) const
{
    return trackTable.hasInput (slot);
}

int RecorderEngine::armedTracksWithoutInput() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return deviceRunning.load() ? trackTable.armedWithoutInput() : 0;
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
    lastStopMs.store (juce::Time::getMillisecondCounterHiRes());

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

    for (int i = 0; i < trackTable.projectTracks(); ++i)
    {
        meters.waveform (i).addGap (gap);
        output.rings().skip (i, gap, isArmed (i));

        if (mirroring.load())
            mirror->rings().skip (i, gap, isArmed (i));
    }

    samplesRecorded.fetch_add (gap);
    interruptionSilence.fetch_add (gap);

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
