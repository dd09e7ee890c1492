// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderSession.h"
#include "FolderIdentity.h"
#include "JackClientDevice.h"
#include "TakeRecovery.h"
#include "engine/RecordingFormat.h"

// Every change makes a new picture first, so that whoever is told sees the
// change in it, and then says so to those who only show the picture.
template <typename... Args>
void RecorderSession::tell (void (Listener::*method) (Args...), const std::decay_t<Args>&... args)
{
    // publish returns true when it takes the new picture. picturesMade counts those, and
    // makePicture gives its picture the serial picturesMade + 1, so the serials rise by one per
    // published picture.
    if (pictures.publish (makePicture()))
        ++picturesMade;

    // The specific notification comes first, then a pictureChanged round. When the method is
    // pictureChanged itself (no arguments), the second round is skipped, so listeners are not told
    // twice.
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
    // Iterates over a copy. A listener removed during the round by an earlier one is skipped by
    // the contains check. One added during the round is first told at the next call.
    const auto current = listeners;

    for (auto* listener : current)
        if (listeners.contains (listener))
            call (*listener);
}

RecorderSession::RecorderSession (juce::AudioDeviceManager& dm, juce::PropertiesFile* r)
    : deviceManager (dm),
      remembered (r),
      deviceKeeper (dm),
      outputDirectory (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Molvane Sessions"))
{
    JUCE_ASSERT_MESSAGE_THREAD

    readRemembered();
    outputWatch.watch (outputDirectory);
    mirrorWatch.watch (mirrorDirectory);

    // These hooks link the engine's device events to the device keeper, the take's log and the
    // listeners. The destructor clears them before it waits for the engine.
    engine.onDeviceLost = [this]
    {
        deviceKeeper.deviceLost();
        record.note ("the audio device stopped: the take goes on, the device is reopened once a second");
        tell (&Listener::transportChanged);
    };
    engine.onDeviceResumed = [this] (juce::int64 silentSamples)
    {
        deviceKeeper.forget();
        record.note ("audio again: " + juce::String (silentSamples) + " samples of silence in place in every recording track");
        tell (&Listener::transportChanged);
    };
    engine.onTakeEndedByDevice = [this]
    {
        record.note ("the audio device came back at another rate: the take ended");
        deviceKeeper.forget();
        record.stopped ("the audio device");
        tell (&Listener::transportChanged);
        watchTheFinish();
    };

    // The engine gets audio only after its hooks are set.
    deviceManager.addAudioCallback (&engine);
    deviceManager.addChangeListener (this);
    // The first picture is published before the first timer tick.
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

    // A running take is stopped and logged as ended by the program. finishWatched ensures its log
    // is ended after the engine's writing is done.
    if (isRecording())
    {
        engine.stopRecording();
        record.stopped (RecorderCommand::describe (Source::program));
        finishWatched = true;
    }

    // Blocks until the engine has finished writing, so written() is logged only for a take that is
    // fully on disk.
    engine.waitUntilFinished();

    if (finishWatched)
        record.written();

    // The engine is removed as the audio callback last, after it has finished writing.
    deviceManager.removeAudioCallback (&engine);
}

//==============================================================================
void RecorderSession::loadProject (const ProjectDef& project)
{
    JUCE_ASSERT_MESSAGE_THREAD

    engine.loadProject (project);
    timecode.projectLoaded (project);
    projectName = project.name;
    projectSampleRate = project.sampleRate;
    timeReference = project.timeReference;
    numberedFileNames = project.numberedFileNames;
    tell (&Listener::tracksChanged);
}

void RecorderSession::setOutputDirectory (const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    outputDirectory = folder;
    outputWatch.watch (folder);
    outputDrive.chosen();
    remembered.keepOutputFolder (folder);

    tell (&Listener::takeSettingsChanged);
    recoverTakesIn (folder);
}

bool RecorderSession::setMirrorDirectory (const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording() || isFinishing() || FolderIdentity::same (folder, outputDirectory))
        return false;

    mirrorDirectory = folder;
    mirrorWatch.watch (folder);
    mirrorDrive.chosen();
    // An empty folder means no mirror, so the engine is told false.
    engine.prepareMirror (folder != juce::File());
    remembered.keepMirrorFolder (folder);

    tell (&Listener::takeSettingsChanged);
    recoverTakesIn (folder);
    return true;
}

void RecorderSession::recoverTakes()
{
    JUCE_ASSERT_MESSAGE_THREAD
    recoverTakesIn (outputDirectory);
    // An empty mirror folder is not a directory, so recoverTakesIn returns at once for it.
    recoverTakesIn (mirrorDirectory);
}

// The running take's files are open: it is left alone. What is found is told
// on the message thread, if the session is still there; a take that looked
// live (killed moments ago) is looked at again once it has been quiet long
// enough.
void RecorderSession::recoverTakesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    // The running take's stem is passed so that recovery leaves its open files alone. It is empty
    // when no take runs or finishes.
    const auto running = isRecording() || isFinishing() ? engine.getTake().takeStem : juce::String();
    // Runs on the recovery pool with the folder and stem copied. The weak reference lets the
    // result be dropped if the session is destroyed first.
    recovery.addJob ([folder, running, session = juce::WeakReference<RecorderSession> (this)]
                     {
                         const auto findings = TakeRecovery::recoverFolder (folder, running);
                         juce::StringArray found;

                         for (const auto& take : findings.recovered)
                             found.add (TakeRecovery::describe (take));

                         // With quietAt 3 s ahead, untilQuiet is 3000 and waitMs is 3000 +
                         // lookAgainMarginMs. A quietAt already past counts as 0 plus the margin.
                         // No waiting takes gives -1.
                         const auto untilQuiet = (int) (findings.quietAt - juce::Time::getCurrentTime()).inMilliseconds();
                         const auto waitMs = findings.waiting.isEmpty() ? -1 : juce::jmax (0, untilQuiet) + lookAgainMarginMs;

                         // With nothing found and nothing to wait for, nothing is posted to the
                         // message thread.
                         if (! found.isEmpty() || waitMs >= 0)
                             juce::MessageManager::callAsync ([session, found, folder, waitMs]
                                                              { if (session != nullptr) session->toldOfRecovery (folder, found, waitMs); }); });
}

void RecorderSession::toldOfRecovery (const juce::File& folder, const juce::StringArray& found, int lookAgainInMs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! found.isEmpty())
        tell (&Listener::takesRecovered, found);

    // The session's own tick looks again: a timer of JUCE's own left pending
    // when the program ends would outlive it.
    if (lookAgainInMs >= 0)
        toLookAgain.push_back ({ folder, juce::Time::getMillisecondCounterHiRes() + lookAgainInMs });
}

void RecorderSession::lookAgainAtQuietTakes (double nowMs)
{
    // Entries are checked against nowMs on each tick. A due entry is erased before its folder is
    // searched again, and entries not yet due are kept.
    for (auto it = toLookAgain.begin(); it != toLookAgain.end();)
    {
        if (it->atMs > nowMs)
        {
            ++it;
            continue;
        }

        const auto folder = it->folder;
        it = toLookAgain.erase (it);
        recoverTakesIn (folder);
    }
}

void RecorderSession::readRemembered()
{
    const auto kept = remembered.read();

    // An empty folder in the settings keeps the default output folder.
    if (kept.outputFolder != juce::File())
    {
        outputDirectory = kept.outputFolder;
        outputDrive = DriveMemory (kept.outputDrive);
    }

    // A remembered mirror that is the output folder by any path is ignored, and no mirror is
    // prepared.
    if (kept.mirrorFolder != juce::File() && ! FolderIdentity::same (kept.mirrorFolder, outputDirectory))
    {
        mirrorDirectory = kept.mirrorFolder;
        mirrorDrive = DriveMemory (kept.mirrorDrive);
        engine.prepareMirror (true);
    }

    splitMinutes = RecordingFormat::validSplitMinutes (kept.splitMinutes);
    engine.setPreRecordSeconds (kept.preRecordSeconds);
    remoteSettings.phonePort = kept.remote.phonePort;
    remoteSettings.phonePin = kept.remote.phonePin;
}

void RecorderSession::learnDrives()
{
    // When learn returns true, the drive is written to the settings.
    if (outputDrive.learn (outputWatch.lastLook()))
        remembered.keepOutputDrive (outputDrive.getDrive());

    if (mirrorDrive.learn (mirrorWatch.lastLook()))
        remembered.keepMirrorDrive (mirrorDrive.getDrive());
}

juce::String RecorderSession::outputDriveMissingWarning (const juce::File& drive, const juce::File& folder)
{
    return "The output folder's drive (" + drive.getFullPathName() + ") is not there: this take is written to " + folder.getFullPathName() + " on "
           + FolderIdentity::driveOf (folder).getFullPathName() + " instead.";
}

void RecorderSession::setSplitMinutes (int minutes)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording())
        return;

    splitMinutes = RecordingFormat::validSplitMinutes (minutes);
    remembered.keepSplitMinutes (splitMinutes);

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
    // The engine's value is stored rather than the argument, so the settings keep what the engine
    // actually uses.
    remembered.keepPreRecordSeconds (engine.getPreRecordSeconds());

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
            // Decided by the state at this moment: stop when recording, otherwise start.
            return isRecording() ? stopTake (command.source) : startTake (command.source);
        case Kind::marker:
            return addMarker (command.source, command.name);
        case Kind::arm:
            return setArmed (command.source, command.slot, command.on);
        case Kind::armAll:
            return armAll (command.source, command.on);
        case Kind::lock:
            return setLocked (command.source, command.on);
        case Kind::clearOvers:
            return clearOvers (command.source, command.slot);
    }

    // Reached only for a kind outside the cases above, which gives unchanged.
    return { CommandOutcome::Result::unchanged, {} };
}

// The take's log keeps each track's count of overs: clearing the marks
// changes what the screen shows, not what the log says.
CommandOutcome RecorderSession::clearOvers (Source source, int slot)
{
    // Polled before the marks are cleared, so the log records the counts up to now.
    if (isRecording())
        record.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());

    // A slot of -1 clears every track. A slot beyond trackCount clears nothing, yet the result is
    // still done.
    for (int i = 0; i < engine.trackCount(); ++i)
        if (slot < 0 || i == slot)
            engine.clearOvers (i);

    if (isRecording())
        record.note ((slot < 0 ? juce::String ("overs cleared") : "track " + juce::String (slot + 1) + ": over cleared") + " by " + RecorderCommand::describe (source));

    tell (&Listener::pictureChanged);
    return {};
}

CommandOutcome RecorderSession::check (const RecorderCommand& command) const
{
    // A refusal always carries lockedReason as its reason.
    if (locked && command.isHeldByLock (isRecording()))
        return { CommandOutcome::Result::refused, lockedReason };

    return {};
}

// A mirror still writing the last take goes on with it in the background: the
// new take must not wait for it. One that is the output folder by another
// path (a link, "..") would give one copy while it looked like two; the
// folders exist now.
const RecorderSession::MirrorAbsence* RecorderSession::whyNoMirror() const
{
    // No mirror chosen is not an absence: null means the mirror takes part.
    if (mirrorDirectory == juce::File())
        return nullptr;

    // One that stopped answering since the last look must not hold up REC
    // in the folder work that follows.
    if (! mirrorWatch.lastLook().answering || ! mirrorWatch.answersWithin (recLookWaitMs))
        return &mirrorNotAnswering;

    // The checks run in order: not answering, still writing, drive missing, same as output. The
    // first reason that applies is the one returned.
    if (engine.isMirrorWriting())
        return &mirrorStillWriting;

    if (mirrorDrive.isMissing (mirrorWatch.lastLook()))
        return &mirrorDriveMissing;

    return FolderIdentity::same (outputDirectory, mirrorDirectory) ? &mirrorIsOutput : nullptr;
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

    // A previous take whose log is still open (its mirror still writing) has that log ended now,
    // before the new take's log begins.
    if (finishWatched)
        endTheLog(); // the last take's: its mirror still writes

    // Before checkSpace makes the folder, on whatever is mounted there now.
    const auto missingDrive = outputDrive.isMissing (outputWatch.lastLook()) ? outputDrive.getDrive() : juce::File();
    // checkSpace creates the output folder, which is why missingDrive is read just before it.
    auto answer = checkSpace();

    mirrorLeftOut = whyNoMirror();
    // Each warning is appended after any earlier reason, separated by a space. A refusal keeps its
    // outcome and reason unchanged.
    const auto warn = [&answer] (const juce::String& why)
    {
        if (answer.outcome == StartAnswer::Outcome::refused)
            return;

        answer.outcome = StartAnswer::Outcome::warned;
        answer.reason = (answer.reason.isNotEmpty() ? answer.reason + " " : juce::String()) + why;
    };

    if (missingDrive != juce::File())
        warn (outputDriveMissingWarning (missingDrive, outputDirectory));

    if (mirrorLeftOut != nullptr)
        warn (mirrorLeftOut->told);

    // The same-drive warning applies only when the mirror will take part in the take.
    const bool sameDrive = mirrorLeftOut == nullptr && mirrorDirectory != juce::File() && FolderIdentity::sameDrive (outputDirectory, mirrorDirectory);

    if (sameDrive)
        warn (mirrorOnSameDrive);

    if (const auto noTimecode = timecode.startWarning(); noTimecode.isNotEmpty())
        warn (noTimecode);

    // Warnings still start the take; only a refusal skips this block.
    if (answer.outcome != StartAnswer::Outcome::refused)
    {
        const auto settings = takeSettings();
        engine.startRecording (settings);
        watchdog.takeStarted();
        // The folders listed for the log are the output folder, plus the mirror folder when the
        // engine took the mirror into the take.
        juce::Array<juce::File> folders { settings.folder };

        if (engine.hasMirror())
            folders.add (settings.mirrorFolder);

        record.begin (deviceKeeper.describe(), folders, RecorderCommand::describe (source));

        if (missingDrive != juce::File())
            record.note ("warning: " + outputDriveMissingWarning (missingDrive, outputDirectory));

        if (mirrorLeftOut != nullptr)
            record.note (juce::String ("no mirror: ") + mirrorLeftOut->told);
        else if (sameDrive)
            record.note (juce::String ("warning: ") + mirrorOnSameDrive);

        for (const auto& note : timecode.takeStarted())
            record.note (note);

        tell (&Listener::transportChanged);
        tell (&Listener::markersChanged);
    }

    // startAnswered is told only when there is a reason, so a plain start shows nothing.
    if (answer.reason.isNotEmpty())
        tell (&Listener::startAnswered, answer);

    switch (answer.outcome)
    {
        case StartAnswer::Outcome::refused:
            return { CommandOutcome::Result::refused, answer.reason };
        case StartAnswer::Outcome::warned:
            return { CommandOutcome::Result::warned, answer.reason };
        // A start without warnings, like the early return above, gives done.
        case StartAnswer::Outcome::started:
        case StartAnswer::Outcome::alreadyRecording:
            break;
    }

    return {};
}

// The output folder is made first, so that its volume is the one whose space
// counts. The mirror's space is its watch's last look (its file system may not
// answer); one too small only warns: the take goes on in the output folder.
StartAnswer RecorderSession::checkSpace() const
{
    // The folder is created before its free space is read, so the space measured is that of the
    // folder's own volume.
    outputDirectory.createDirectory();
    auto answer = StartPolicy::check (estimatedBytesPerSecond(), outputDirectory.getBytesFreeOnVolume());
    // Waits at most firstLookWaitMs, so a mirror whose first look has not come in yet can still be
    // counted.
    mirrorWatch.waitForLook (firstLookWaitMs); // a mirror chosen a moment ago
    const auto look = mirrorWatch.lastLook();

    // The mirror's space is checked only when a mirror is chosen, the output is not refused, and
    // the watch has looked and got an answer.
    if (mirrorDirectory == juce::File() || answer.outcome == StartAnswer::Outcome::refused || ! look.answering || ! look.looked)
        return answer;

    // A refusal for the mirror only warns, with "Mirror: " before its reason. The output's answer
    // decides whether the take starts.
    const auto mirror = StartPolicy::check (estimatedBytesPerSecond(), look.freeBytes);

    if (mirror.reason.isEmpty())
        return answer;

    answer.outcome = StartAnswer::Outcome::warned;
    answer.reason = (answer.reason.isNotEmpty() ? answer.reason + " " : juce::String()) + "Mirror: " + mirror.reason;
    return answer;
}

CommandOutcome RecorderSession::addMarker (Source source, const juce::String& name)
{
    const auto marker = engine.addMarker (name);

    // The engine gives no marker when there is no take to mark.
    if (! marker.has_value())
        return { CommandOutcome::Result::refused, noTakeToMark };

    record.addMarker (engine.getTake(), *marker, RecorderCommand::describe (source));
    tell (&Listener::markersChanged);
    return {};
}

CommandOutcome RecorderSession::stopTake (Source source)
{
    if (! isRecording())
        return { CommandOutcome::Result::unchanged, {} };

    // The engine stops first, then the device loss is forgotten, the final counts are logged, and
    // the stop is logged. watchTheFinish then follows the writing to its end.
    engine.stopRecording();
    deviceKeeper.forget();
    record.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());
    record.stopped (RecorderCommand::describe (source));
    tell (&Listener::transportChanged);
    watchTheFinish();
    return {};
}

// The timer polls the disk threads until the ended take is on disk, then says
// so: written as soon as the output folder has it; its log ends once the
// mirror has it too, or when the next take starts before (saying the mirror
// was still writing).
void RecorderSession::watchTheFinish()
{
    // writtenTold is reset so that takeWritten is told once for each take.
    finishWatched = true;
    writtenTold = false;
    checkTheFinish();
}

void RecorderSession::checkTheFinish()
{
    // Does nothing until the engine has finished writing the output, and nothing when no take is
    // being followed.
    if (! finishWatched || isFinishing())
        return;

    if (! writtenTold)
    {
        writtenTold = true;
        engine.renewHeldPreRecord();
        tell (&Listener::takeWritten);
    }

    // The log stays open while the mirror still writes a stopped take. Once a take records again,
    // the log is ended here instead.
    if (engine.hasMirror() && engine.isMirrorWriting() && ! isRecording())
        return;

    endTheLog();
}

void RecorderSession::leaveTheMirrorWriting()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRecording() || isFinishing() || ! engine.isMirrorWriting())
        return;

    if (finishWatched)
        record.note ("the program ended while the mirror still wrote this take (" + juce::String (engine.mirrorSecondsToFinish(), 1)
                     + " s of audio to go): its files there stay as far as its disk took them");

    // After the engine lets the mirror go, checkTheFinish can end the log at once.
    engine.leaveMirrorWriting();
    checkTheFinish();
}

void RecorderSession::endTheLog()
{
    // Cleared first, so checkTheFinish does nothing for this take afterwards.
    finishWatched = false;
    record.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());
    record.written();
}

void RecorderSession::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The watchdog and disk watch are ticked before the poll, so the log and the picture read this
    // tick's state.
    watchdog.tick (now);
    diskWatch.tick (now);

    if (isRecording() || finishWatched)
        record.poll (watchdog.isAudioMissing(), watchdog.xRunsInTake());

    for (const auto& note : timecode.tick (isRecording()))
        record.note (note);

    if (isDeviceLost())
        deviceKeeper.tick (now);

    learnDrives();
    lookAgainAtQuietTakes (now);
    tendTheJackClient();
    // The finish is checked before the tick's pictureChanged, so the picture shows a take that has
    // just been written.
    checkTheFinish();
    tell (&Listener::pictureChanged);
}

// Under the recorder's own JACK client an input is fed while its port has a
// connection, and its port is named after the tracks on it; the connections
// made again to the tracks' ports go into the take's log.
void RecorderSession::tendTheJackClient()
{
    // Under any other device type there are no unfed inputs.
    auto* jack = dynamic_cast<JackClientDevice*> (deviceManager.getCurrentAudioDevice());

    if (jack == nullptr)
    {
        engine.setUnfedInputs ({});
        return;
    }

    auto unfed = jack->getActiveInputChannels();
    // XOR acts as a set difference because connected is a subset of active. With active 0b111 and
    // connected 0b101, unfed is 0b010.
    unfed ^= jack->connectedInputs(); // the connected ones are among the active
    engine.setUnfedInputs (unfed);

    juce::StringArray titles;
    // One empty title per possible input (128 in all). Tracks that share an input get their names
    // joined as "A / B". Inputs left empty get no title.
    titles.strings.insertMultiple (0, {}, JackClientDevice::maxInputs);

    for (int slot = 0; slot < engine.trackCount(); ++slot)
    {
        const int input = engine.inputChannelOf (slot);

        // Tracks with no input (-1) or an input beyond maxInputs name nothing.
        if (input >= 0 && input < JackClientDevice::maxInputs)
            titles.set (input, titles[input].isEmpty() ? engine.getTrackName (slot) : titles[input] + " / " + engine.getTrackName (slot));
    }

    jack->nameInputs (titles);

    // The list is always drained. A connection is logged only while recording, and only for an
    // input some track uses.
    for (const auto& made : jack->takeRestored())
        if (isRecording() && titles[made.input].isNotEmpty())
            record.note ("JACK: " + made.text);
}

TakeSettings RecorderSession::takeSettings() const
{
    // The mirror folder is empty when whyNoMirror left it out. An empty project name falls back to
    // defaultSessionName.
    return { outputDirectory, projectName.isNotEmpty() ? projectName : juce::String (defaultSessionName), splitMinutes, timeReference, mirrorLeftOut != nullptr ? juce::File() : mirrorDirectory, numberedFileNames };
}

StatusText::SafetyInputs RecorderSession::safetyInputs() const
{
    JUCE_ASSERT_MESSAGE_THREAD

    StatusText::SafetyInputs inputs;
    const auto output = engine.figuresOf (DestinationRole::output);
    inputs.droppedSamples = output.droppedSamples;
    inputs.writeErrors = output.writeErrors;
    // writingAgain means errors were seen but no track is failing now.
    inputs.writingAgain = output.writeErrors > 0 && output.tracksFailing == 0;
    inputs.maxRingFill = output.maxRingFill;
    const auto look = outputWatch.lastLook();
    inputs.freeBytes = look.freeBytes;
    inputs.outputDriveMissing = outputDrive.isMissing (look) ? outputDrive.getDrive().getFullPathName() : juce::String();
    inputs.bytesPerSecond = estimatedBytesPerSecond();
    inputs.recording = isRecording();
    inputs.segmentIndex = output.segmentIndex;
    inputs.finishingSeconds = isFinishing() ? engine.secondsToFinish() : -1.0;
    const bool someWithoutInput = engine.armedTracksWithoutInput() > 0;

    for (int slot = 0; slot < engine.trackCount(); ++slot)
    {
        if (someWithoutInput && engine.isArmed (slot) && ! engine.hasInput (slot))
            inputs.noInputTracks.add (slot + 1);

        if (engine.oversOf (slot) > 0)
            inputs.overTracks.add (slot + 1);
    }

    inputs.audioMissing = watchdog.isAudioMissing();
    inputs.xRuns = watchdog.xRunsInTake();
    inputs.deviceLost = isDeviceLost();
    inputs.interruptions = engine.deviceInterruptions();
    inputs.interruptionsLostNothing = engine.interruptionSilenceSamples() == 0 && ! inputs.deviceLost;
    inputs.diskStalled = diskWatch.isStalled();
    inputs.noLtc = timecode.isMissing();
    inputs.ltcRateMismatch = timecode.rateMismatch();
    // Samples waiting divided by the rate: 96000 at 48000 Hz gives 2.0 s. jmax keeps a zero rate
    // from dividing by zero. The value is -1 when not recording or nothing waits.
    inputs.preRecordSeconds = isRecording() && output.preRecordWaiting > 0 ? output.preRecordWaiting / juce::jmax (1.0, engine.getSampleRate()) : -1.0;
    return inputs;
}

StatusText::MirrorInputs RecorderSession::mirrorInputs() const
{
    JUCE_ASSERT_MESSAGE_THREAD

    StatusText::MirrorInputs inputs;
    inputs.chosen = mirrorDirectory != juce::File();
    const auto mirror = engine.figuresOf (DestinationRole::mirror);
    inputs.inTake = mirror.inTake;
    inputs.leftOutBecause = mirrorLeftOut != nullptr && isRecording() ? mirrorLeftOut->shown : "";
    // The mirror's finishing time is shown only while the mirror writes a take that is not the
    // running one.
    inputs.finishingSeconds = engine.isMirrorWriting() && ! (isRecording() && engine.hasMirror()) ? engine.mirrorSecondsToFinish() : -1.0;
    inputs.bytesWritten = mirror.bytesWritten;
    inputs.writeErrors = mirror.writeErrors;
    inputs.writingAgain = mirror.writeErrors > 0 && mirror.tracksFailing == 0;
    inputs.droppedSamples = mirror.droppedSamples;
    inputs.maxRingFill = mirror.maxRingFill;
    const auto look = mirrorWatch.lastLook();
    inputs.answering = look.answering;
    // Before the first look, the folder counts as existing.
    inputs.exists = look.exists || ! look.looked;
    inputs.driveMissing = inputs.chosen && mirrorDrive.isMissing (look);
    inputs.freeBytes = inputs.chosen ? look.freeBytes : 0;
    inputs.bytesPerSecond = estimatedBytesPerSecond();
    return inputs;
}

//==============================================================================
CommandOutcome RecorderSession::setArmed (Source source, int slot, bool armed)
{
    // A slot out of range changes nothing and gives unchanged.
    if (slot < 0 || slot >= engine.trackCount())
        return { CommandOutcome::Result::unchanged, {} };

    // A track armed or disarmed during a take has silence there: the log says why.
    if (isRecording() && engine.isArmed (slot) != armed)
        record.note ("track " + juce::String (slot + 1) + (armed ? " armed" : " disarmed") + " by " + RecorderCommand::describe (source));

    engine.setArmed (slot, armed);
    tell (&Listener::armingChanged);
    return {};
}

CommandOutcome RecorderSession::armAll (Source source, bool armed)
{
    // Logged whenever a take runs, even when every track was already in that state.
    if (isRecording())
        record.note (juce::String (armed ? "every track armed" : "every track disarmed") + " by " + RecorderCommand::describe (source));

    for (int i = 0; i < engine.trackCount(); ++i)
        engine.setArmed (i, armed);

    tell (&Listener::armingChanged);
    return {};
}

juce::int64 RecorderSession::estimatedBytesPerSecond() const
{
    // For example, 8 armed tracks at 48000 Hz give 8 × 48000 × bytesPerSample. jmax gives a rate
    // of at least 1 when the engine reports 0.
    return (juce::int64) engine.armedCount() * juce::jmax (1, (int) engine.getSampleRate()) * RecordingFormat::bytesPerSample;
}

//==============================================================================
void RecorderSession::setRemoteSettings (const RemoteSettings& settings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    remoteSettings = settings;
    remembered.keepPhonePage (settings);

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
    // Setting the lock to its current state is not logged and gives unchanged.
    if (locked == shouldBeLocked)
        return { CommandOutcome::Result::unchanged, {} };

    locked = shouldBeLocked;

    if (isRecording())
        record.note (juce::String (locked ? "the screen was locked" : "the screen was unlocked") + " by " + RecorderCommand::describe (source));

    tell (&Listener::lockChanged);
    return {};
}

// Message thread: it reads the engine's figures and the volumes' free space.
SessionSnapshot RecorderSession::makePicture() const
{
    SessionSnapshot picture;
    // The serial this picture will have if publish takes it, as tell then increments picturesMade.
    picture.serial = picturesMade + 1;
    picture.madeAt = juce::Time::getCurrentTime();
    picture.transport = isRecording() ? SessionSnapshot::Transport::recording
                                      : (isFinishing() ? SessionSnapshot::Transport::finishing : SessionSnapshot::Transport::stopped);
    picture.locked = locked;
    picture.take = engine.getTake().takeStem;
    picture.takeStarted = engine.getTake().started;
    picture.seconds = engine.getRecordingSeconds();
    picture.sampleRate = engine.getSampleRate();
    const auto output = engine.figuresOf (DestinationRole::output);
    const auto mirror = engine.figuresOf (DestinationRole::mirror);
    picture.bytes = output.bytesWritten;
    picture.takeFolder = output.folder;
    picture.files = output.filesClosed;
    picture.takeMirrorFolder = mirror.inTake ? mirror.folder : juce::File();
    picture.mirrorFiles = mirror.filesClosed;
    picture.safety = safetyInputs();
    picture.mirror = mirrorInputs();
    picture.outputDrive = outputWatch.lastLook().drive;
    picture.mirrorDrive = mirrorDirectory != juce::File() ? mirrorWatch.lastLook().drive : juce::File();
    // With either drive missing, both would be made on what is mounted
    // beneath: that is told as the missing drive.
    picture.mirrorOnOutputDrive = picture.mirrorDrive != juce::File() && picture.mirrorDrive == picture.outputDrive && ! picture.mirror.driveMissing
                                  && picture.safety.outputDriveMissing.isEmpty();
    std::tie (picture.mirrorText, picture.mirrorColour) = StatusText::mirrorStatusFor (picture.mirror);
    picture.conditions = StatusText::safetyConditions (picture.safety);
    StatusText::addMirrorCondition (picture.conditions, picture.mirror);
    std::tie (picture.statusText, picture.statusColour) = StatusText::summaryOf (picture.conditions);
    const auto& markers = record.getMarkers();
    picture.markerCount = (int) markers.size();
    // The last markersPictured markers, or all of them when there are fewer.
    picture.newestMarkers.assign (markers.end() - juce::jmin ((std::ptrdiff_t) markersPictured, (std::ptrdiff_t) markers.size()), markers.end());

    for (int slot = 0; slot < engine.trackCount(); ++slot)
        picture.tracks.push_back ({ slot + 1, engine.getTrackName (slot), engine.inputChannelOf (slot), engine.isArmed (slot), engine.hasInput (slot), engine.getPPMLevel (slot), engine.oversOf (slot) });

    picture.timecode = timecode.view();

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
    // Told as tracksChanged, so listeners read the tracks and inputs again.
    tell (&Listener::tracksChanged);
}
