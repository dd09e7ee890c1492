// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderSession.h"
#include "TakeRecovery.h"
#include "engine/RecordingFormat.h"

// Every change makes a new picture first, so that whoever is told sees the
// change in it, and then says so to those who only show the picture.
template <typename... Args>
void RecorderSession::tell (void (Listener::*method) (Args...), const std::decay_t<Args>&... args)
{
    if (pictures.publish (makePicture()))
        ++picturesMade;

    callListeners ([&] (Listener& listener)
                   { (listener.*method) (args...); });

    if constexpr (sizeof...(Args) == 0)
        if (method == &Listener::pictureChanged)
            return;

    callListeners ([] (Listener& listener)
                   { listener.pictureChanged(); });
}

// A listener may add or remove listeners, itself included, while it is told.
template <typename Call>
void RecorderSession::callListeners (Call&& call)
{
    const auto current = listeners;

    for (auto* listener : current)
        if (listeners.contains (listener))
            call (*listener);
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
        journal.stopped ("the audio device");
        tell (&Listener::transportChanged);
        watchTheFinish();
    };

    deviceManager.addAudioCallback (&engine);
    deviceManager.addChangeListener (this);
    tell (&Listener::pictureChanged);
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
        journal.stopped (RecorderCommand::describe (Source::program));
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
CommandOutcome RecorderSession::execute (const RecorderCommand& command)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto refusal = check (command); refusal.result == CommandOutcome::Result::refused)
        return refusal;

    using Kind = RecorderCommand::Kind;

    switch (command.kind)
    {
        case Kind::start:
            return startTake (command.source);
        case Kind::stop:
            return stopTake (command.source);
        case Kind::toggle:
            return isRecording() ? stopTake (command.source) : startTake (command.source);
        case Kind::marker:
            return addMarker (command.source, command.name);
        case Kind::arm:
            return setArmed (command.source, command.slot, command.on);
        case Kind::armAll:
            return armAll (command.source, command.on);
        case Kind::lock:
            return setLocked (command.source, command.on);
    }

    return { CommandOutcome::Result::unchanged, {} };
}

CommandOutcome RecorderSession::check (const RecorderCommand& command) const
{
    if (locked && command.isHeldByLock (isRecording()))
        return { CommandOutcome::Result::refused, lockedReason };

    return {};
}

CommandOutcome RecorderSession::startTake (Source source)
{
    if (isRecording())
        return { CommandOutcome::Result::unchanged, {} };

    if (isFinishing())
    {
        const StartAnswer answer { StartAnswer::Outcome::refused, StartPolicy::stillFinishing };
        tell (&Listener::startAnswered, answer);
        return { CommandOutcome::Result::refused, answer.reason };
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

        journal.begin (describeDevice(), folders, RecorderCommand::describe (source));
        markerSheet.begin (folders);
        markers.clear();
        tell (&Listener::transportChanged);
        tell (&Listener::markersChanged);
    }

    if (answer.reason.isNotEmpty())
        tell (&Listener::startAnswered, answer);

    switch (answer.outcome)
    {
        case StartAnswer::Outcome::refused:
            return { CommandOutcome::Result::refused, answer.reason };
        case StartAnswer::Outcome::warned:
            return { CommandOutcome::Result::warned, answer.reason };
        case StartAnswer::Outcome::started:
        case StartAnswer::Outcome::alreadyRecording:
            break;
    }

    return {};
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

CommandOutcome RecorderSession::addMarker (Source source, const juce::String& name)
{
    const auto marker = engine.addMarker (name);

    if (! marker.has_value())
        return { CommandOutcome::Result::refused, noTakeToMark };

    const auto& take = engine.getTake();
    journal.note ("marker " + juce::String (marker->number) + " \"" + marker->name + "\" at sample " + juce::String (marker->position)
                  + " (" + StatusText::formatSamples (marker->position, take.sampleRate) + " into the take) by " + RecorderCommand::describe (source));
    markerSheet.add (take, *marker);
    markers.push_back (*marker);
    tell (&Listener::markersChanged);
    return {};
}

CommandOutcome RecorderSession::stopTake (Source source)
{
    if (! isRecording())
        return { CommandOutcome::Result::unchanged, {} };

    engine.stopRecording();
    deviceToReopen.reset();
    journal.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());
    journal.stopped (RecorderCommand::describe (source));
    tell (&Listener::transportChanged);
    watchTheFinish();
    return {};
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
    tell (&Listener::pictureChanged);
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
CommandOutcome RecorderSession::setArmed (Source source, int slot, bool armed)
{
    if (slot < 0 || slot >= engine.trackCount())
        return { CommandOutcome::Result::unchanged, {} };

    // A track armed or disarmed during a take has silence there: the log says why.
    if (isRecording() && engine.isArmed (slot) != armed)
        journal.note ("track " + juce::String (slot + 1) + (armed ? " armed" : " disarmed") + " by " + RecorderCommand::describe (source));

    engine.setArmed (slot, armed);
    tell (&Listener::armingChanged);
    return {};
}

CommandOutcome RecorderSession::armAll (Source source, bool armed)
{
    if (isRecording())
        journal.note (juce::String (armed ? "every track armed" : "every track disarmed") + " by " + RecorderCommand::describe (source));

    for (int i = 0; i < engine.trackCount(); ++i)
        engine.setArmed (i, armed);

    tell (&Listener::armingChanged);
    return {};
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

CommandOutcome RecorderSession::setLocked (Source source, bool shouldBeLocked)
{
    if (locked == shouldBeLocked)
        return { CommandOutcome::Result::unchanged, {} };

    locked = shouldBeLocked;

    if (isRecording())
        journal.note (juce::String (locked ? "the screen was locked" : "the screen was unlocked") + " by " + RecorderCommand::describe (source));

    tell (&Listener::lockChanged);
    return {};
}

// Message thread: it reads the engine's figures and the volumes' free space.
SessionSnapshot RecorderSession::makePicture() const
{
    SessionSnapshot picture;
    picture.serial = picturesMade + 1;
    picture.transport = isRecording() ? SessionSnapshot::Transport::recording
                                      : (isFinishing() ? SessionSnapshot::Transport::finishing : SessionSnapshot::Transport::stopped);
    picture.locked = locked;
    picture.take = engine.getTake().takeStem;
    picture.seconds = engine.getRecordingSeconds();
    picture.sampleRate = engine.getSampleRate();
    picture.bytes = engine.bytesWritten();
    picture.safety = safetyInputs();
    std::tie (picture.statusText, picture.statusColour) = StatusText::safetyStatusFor (picture.safety);
    picture.mirror = mirrorInputs();
    std::tie (picture.mirrorText, picture.mirrorColour) = StatusText::mirrorStatusFor (picture.mirror);
    picture.markerCount = (int) markers.size();
    picture.newestMarkers.assign (markers.end() - juce::jmin ((std::ptrdiff_t) markersPictured, (std::ptrdiff_t) markers.size()), markers.end());

    for (int slot = 0; slot < engine.trackCount(); ++slot)
        picture.tracks.push_back ({ slot + 1, engine.getTrackName (slot), engine.isArmed (slot), engine.hasInput (slot), engine.getPPMLevel (slot) });

    return picture;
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
