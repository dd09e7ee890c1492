// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderSession.h"
#include "TakeRecovery.h"
#include "engine/RecordingFormat.h"

template <typename... Args>
void RecorderSession::tell (void (Listener::*method) (Args...), const std::decay_t<Args>&... args)
{
    // A listener may add or remove listeners, itself included, while it is told.
    const auto current = listeners;

    for (auto* listener : current)
        if (listeners.contains (listener))
            (listener->*method) (args...);
}

RecorderSession::RecorderSession (juce::AudioDeviceManager& dm, juce::PropertiesFile* r)
    : deviceManager (dm),
      remembered (r),
      outputDirectory (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Molvane Sessions"))
{
    JUCE_ASSERT_MESSAGE_THREAD

    readRemembered();

    engine.onDeviceLost = [this]
    {
        // A failed attempt to open it clears the device manager's own record.
        deviceToReopen = deviceManager.getAudioDeviceSetup();
        journal.note ("the audio device stopped: the take goes on, the device is reopened once a second");
        tell (&Listener::transportChanged);
    };
    engine.onDeviceResumed = [this] (juce::int64 silentSamples)
    {
        deviceToReopen.reset();
        journal.note ("audio again: " + juce::String (silentSamples) + " samples of silence in place in every recording track");
        tell (&Listener::transportChanged);
    };
    engine.onTakeEndedByDevice = [this]
    {
        journal.note ("the audio device came back at another rate: the take ended");
        deviceToReopen.reset();
        journal.stopped();
        tell (&Listener::transportChanged);
        watchTheFinish();
    };

    deviceManager.addAudioCallback (&engine);
    deviceManager.addChangeListener (this);
    startTimerHz (pollHz);
}

RecorderSession::~RecorderSession()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopTimer();
    deviceManager.removeChangeListener (this);
    engine.onTakeEndedByDevice = nullptr;
    engine.onDeviceLost = nullptr;
    engine.onDeviceResumed = nullptr;

    if (isRecording())
    {
        engine.stopRecording();
        journal.stopped();
        finishWatched = true;
    }

    engine.waitUntilFinished();

    if (finishWatched)
        journal.written();

    deviceManager.removeAudioCallback (&engine);
}

//==============================================================================
void RecorderSession::loadProject (const ProjectDef& project)
{
    JUCE_ASSERT_MESSAGE_THREAD

    engine.loadProject (project);
    projectName = project.name;
    projectSampleRate = project.sampleRate;
    timeReference = project.timeReference;
    tell (&Listener::tracksChanged);
}

void RecorderSession::setOutputDirectory (const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    outputDirectory = folder;

    if (remembered != nullptr)
        remembered->setValue (outputFolderKey, folder.getFullPathName());

    tell (&Listener::takeSettingsChanged);
    recoverTakesIn (folder);
}

bool RecorderSession::setMirrorDirectory (const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording() || isFinishing() || (folder != juce::File() && folder == outputDirectory))
        return false;

    mirrorDirectory = folder;
    engine.prepareMirror (folder != juce::File());

    if (remembered != nullptr)
        remembered->setValue (mirrorFolderKey, folder.getFullPathName());

    tell (&Listener::takeSettingsChanged);
    recoverTakesIn (folder);
    return true;
}

void RecorderSession::recoverTakes()
{
    JUCE_ASSERT_MESSAGE_THREAD
    recoverTakesIn (outputDirectory);
    recoverTakesIn (mirrorDirectory);
}

// The running take's files are open: it is left alone. What is found is told
// on the message thread, if the session is still there.
void RecorderSession::recoverTakesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    const auto running = isRecording() || isFinishing() ? engine.getTake().takeStem : juce::String();
    recovery.addJob ([folder, running, session = juce::WeakReference<RecorderSession> (this)]
                     {
                         juce::StringArray found;

                         for (const auto& take : TakeRecovery::recoverFolder (folder, running))
                             found.add (TakeRecovery::describe (take));

                         if (! found.isEmpty())
                             juce::MessageManager::callAsync ([session, found]
                                                              {
                                                                  if (session != nullptr)
                                                                      session->tell (&Listener::takesRecovered, found);
                                                              }); });
}

// A folder that is not there now is kept: it may be a drive not yet plugged
// in, and it is shown on the screen as it is.
void RecorderSession::readRemembered()
{
    if (remembered == nullptr)
        return;

    if (const auto path = remembered->getValue (outputFolderKey); juce::File::isAbsolutePath (path))
        outputDirectory = juce::File (path);

    if (const auto path = remembered->getValue (mirrorFolderKey); juce::File::isAbsolutePath (path) && juce::File (path) != outputDirectory)
    {
        mirrorDirectory = juce::File (path);
        engine.prepareMirror (true);
    }

    splitMinutes = RecordingFormat::validSplitMinutes (remembered->getIntValue (splitMinutesKey));
    engine.setPreRecordSeconds (remembered->getIntValue (preRecordKey));

    if (const int port = remembered->getIntValue (phonePortKey); port > 0 && port < 65536)
        remoteSettings.phonePort = port;

    remoteSettings.phonePin = remembered->getValue (phonePinKey);
}

void RecorderSession::setSplitMinutes (int minutes)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording())
        return;

    splitMinutes = RecordingFormat::validSplitMinutes (minutes);

    if (remembered != nullptr)
        remembered->setValue (splitMinutesKey, splitMinutes);

    tell (&Listener::takeSettingsChanged);
}

void RecorderSession::cycleSplitMinutes()
{
    setSplitMinutes (RecordingFormat::nextSplitMinutes (splitMinutes));
}

void RecorderSession::setPreRecordSeconds (int seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording() || isFinishing())
        return;

    engine.setPreRecordSeconds (seconds);

    if (remembered != nullptr)
        remembered->setValue (preRecordKey, engine.getPreRecordSeconds());

    tell (&Listener::takeSettingsChanged);
}

void RecorderSession::cyclePreRecordSeconds()
{
    setPreRecordSeconds (PreRecordHistory::nextChoice (getPreRecordSeconds()));
}

//==============================================================================
StartAnswer RecorderSession::startTake()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording())
        return { StartAnswer::Outcome::alreadyRecording, {} };

    if (isFinishing())
    {
        const StartAnswer answer { StartAnswer::Outcome::refused, StartPolicy::stillFinishing };
        tell (&Listener::startAnswered, answer);
        return answer;
    }

    const auto answer = checkSpace();

    if (answer.outcome != StartAnswer::Outcome::refused)
    {
        const auto settings = takeSettings();
        engine.startRecording (settings);
        watchdog.takeStarted();
        juce::Array<juce::File> folders { settings.folder };

        if (engine.hasMirror())
            folders.add (settings.mirrorFolder);

        journal.begin (describeDevice(), folders);
        markerSheet.begin (folders);
        markers.clear();
        tell (&Listener::transportChanged);
        tell (&Listener::markersChanged);
    }

    if (answer.reason.isNotEmpty())
        tell (&Listener::startAnswered, answer);

    return answer;
}

// The folders are made first, so that their volumes are the ones whose space
// counts. A mirror too small only warns: the take goes on in the output folder.
StartAnswer RecorderSession::checkSpace() const
{
    outputDirectory.createDirectory();
    auto answer = StartPolicy::check (estimatedBytesPerSecond(), outputDirectory.getBytesFreeOnVolume());

    if (mirrorDirectory == juce::File() || answer.outcome == StartAnswer::Outcome::refused)
        return answer;

    mirrorDirectory.createDirectory();
    const auto mirror = StartPolicy::check (estimatedBytesPerSecond(), mirrorDirectory.getBytesFreeOnVolume());

    if (mirror.reason.isEmpty())
        return answer;

    answer.outcome = StartAnswer::Outcome::warned;
    answer.reason = (answer.reason.isNotEmpty() ? answer.reason + " " : juce::String()) + "Mirror: " + mirror.reason;
    return answer;
}

bool RecorderSession::addMarker (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto marker = engine.addMarker (name);

    if (! marker.has_value())
        return false;

    const auto& take = engine.getTake();
    journal.note ("marker " + juce::String (marker->number) + " \"" + marker->name + "\" at sample " + juce::String (marker->position)
                  + " (" + StatusText::formatSamples (marker->position, take.sampleRate) + " into the take)");
    markerSheet.add (take, *marker);
    markers.push_back (*marker);
    tell (&Listener::markersChanged);
    return true;
}

void RecorderSession::stopTake()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isRecording())
        return;

    engine.stopRecording();
    deviceToReopen.reset();
    journal.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());
    journal.stopped();
    tell (&Listener::transportChanged);
    watchTheFinish();
}

// Once a second while a take has no device: the one that was in use, opened
// anew (a JACK server that went away needs a new client), after a fresh look
// at the devices there are (a scan while the server was away found none).
void RecorderSession::reopenTheDevice()
{
    if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastReopenMs >= reopenIntervalMs)
    {
        lastReopenMs = now;
        deviceManager.closeAudioDevice();

        if (auto* type = deviceManager.getCurrentDeviceTypeObject())
            type->scanForDevices();

        deviceManager.setAudioDeviceSetup (*deviceToReopen, false);
    }
}

juce::String RecorderSession::describeDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return "none";

    return device->getTypeName() + " \"" + device->getName() + "\", " + juce::String (device->getActiveInputChannels().countNumberOfSetBits())
           + " inputs active, " + juce::String (device->getCurrentBufferSizeSamples()) + " samples a block";
}

// The timer polls the disk thread until the ended take is on disk, then says so.
void RecorderSession::watchTheFinish()
{
    finishWatched = true;
    checkTheFinish();
}

void RecorderSession::checkTheFinish()
{
    if (! finishWatched || isFinishing())
        return;

    finishWatched = false;
    journal.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());
    journal.written();
    tell (&Listener::takeWritten);
}

void RecorderSession::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    watchdog.tick (now);
    diskWatch.tick (now);

    if (isRecording() || finishWatched)
        journal.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());

    if (deviceToReopen.has_value() && isDeviceLost())
        reopenTheDevice();

    checkTheFinish();
}

void RecorderSession::toggleTake()
{
    if (isRecording())
        stopTake();
    else
        startTake();
}

TakeSettings RecorderSession::takeSettings() const
{
    return { outputDirectory, projectName.isNotEmpty() ? projectName : juce::String (defaultSessionName), splitMinutes, timeReference, mirrorDirectory };
}

StatusText::SafetyInputs RecorderSession::safetyInputs() const
{
    JUCE_ASSERT_MESSAGE_THREAD

    StatusText::SafetyInputs inputs;
    inputs.droppedSamples = engine.totalDroppedSamples();
    inputs.writeErrors = engine.diskWriteErrors();
    inputs.maxRingFill = engine.maxRingFillRatio();
    inputs.freeBytes = outputDirectory.getBytesFreeOnVolume();
    inputs.bytesPerSecond = estimatedBytesPerSecond();
    inputs.recording = isRecording();
    inputs.segmentIndex = engine.currentSegmentIndex();
    inputs.finishingSeconds = isFinishing() ? engine.secondsToFinish() : -1.0;
    inputs.tracksWithoutInput = engine.armedTracksWithoutInput();
    inputs.audioMissing = isAudioMissing();
    inputs.xRuns = xRunsInTake();
    inputs.deviceLost = isDeviceLost();
    inputs.interruptions = engine.deviceInterruptions();
    inputs.diskStalled = isDiskStalled();
    return inputs;
}

StatusText::MirrorInputs RecorderSession::mirrorInputs() const
{
    JUCE_ASSERT_MESSAGE_THREAD

    StatusText::MirrorInputs inputs;
    inputs.chosen = mirrorDirectory != juce::File();
    inputs.inTake = engine.hasMirror();
    inputs.bytesWritten = engine.mirrorBytesWritten();
    inputs.writeErrors = engine.mirrorWriteErrors();
    inputs.droppedSamples = engine.mirrorDroppedSamples();
    inputs.maxRingFill = engine.mirrorMaxFillRatio();
    inputs.freeBytes = inputs.chosen ? mirrorDirectory.getBytesFreeOnVolume() : 0;
    inputs.bytesPerSecond = estimatedBytesPerSecond();
    return inputs;
}

//==============================================================================
void RecorderSession::setArmed (int slot, bool armed)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (slot < 0 || slot >= engine.trackCount())
        return;

    // A track armed or disarmed during a take has silence there: the log says why.
    if (isRecording() && engine.isArmed (slot) != armed)
        journal.note ("track " + juce::String (slot + 1) + (armed ? " armed" : " disarmed"));

    engine.setArmed (slot, armed);
    tell (&Listener::armingChanged);
}

void RecorderSession::armAll (bool armed)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording())
        journal.note (armed ? "every track armed" : "every track disarmed");

    for (int i = 0; i < engine.trackCount(); ++i)
        engine.setArmed (i, armed);

    tell (&Listener::armingChanged);
}

juce::int64 RecorderSession::estimatedBytesPerSecond() const
{
    return (juce::int64) engine.armedCount() * juce::jmax (1, (int) engine.getSampleRate()) * RecordingFormat::bytesPerSample;
}

//==============================================================================
void RecorderSession::setRemoteSettings (const RemoteSettings& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    remoteSettings = settings;

    if (remembered != nullptr)
    {
        remembered->setValue (phonePortKey, settings.phonePort);
        remembered->setValue (phonePinKey, settings.phonePin);
    }

    tell (&Listener::remoteSettingsChanged);
}

void RecorderSession::setPhonePage (PhonePage state)
{
    JUCE_ASSERT_MESSAGE_THREAD

    phonePage = state;
    tell (&Listener::remoteSettingsChanged);
}

void RecorderSession::setLocked (bool shouldBeLocked)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (locked == shouldBeLocked)
        return;

    locked = shouldBeLocked;

    if (isRecording())
        journal.note (locked ? "the screen was locked" : "the screen was unlocked");

    tell (&Listener::lockChanged);
}

void RecorderSession::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.addIfNotAlreadyThere (listener);
}

void RecorderSession::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.removeFirstMatchingValue (listener);
}

// The device manager says its device changed: the inputs may be others now.
void RecorderSession::changeListenerCallback (juce::ChangeBroadcaster*)
{
    tell (&Listener::tracksChanged);
}
