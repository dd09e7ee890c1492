// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioWatchdog.h"
#include "DeviceKeeper.h"
#include "DiskStallWatch.h"
#include "DriveMemory.h"
#include "FolderWatch.h"
#include "RecorderCommand.h"
#include "RememberedSettings.h"
#include "RemoteSettings.h"
#include "SessionSnapshot.h"
#include "SnapshotExchange.h"
#include "StartPolicy.h"
#include "StatusText.h"
#include "TakeRecord.h"
#include "TimecodeWatch.h"
#include "engine/LevelsView.h"
#include "engine/RecorderEngine.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

/** One recording session: the engine on the device manager's input, where and
    how its takes are written, the start and stop policy, the record-safe lock
    and the remote-control settings. Every front end (the screen and its keys,
    OSC, the HTTP port, the phone page) acts through execute() and shows the
    session from its picture(), so a take started from any of them passes the
    same checks and all of them show the same state.

    Threads: constructed, used and destroyed on the message thread (asserted),
    and its listeners are called there. picture() may be read on any thread;
    getEngine() and isRecording() may be used from any thread for the engine's
    any-thread getters. Beyond the engine's own, the only state shared with
    other threads is the published picture (SnapshotExchange: the message
    thread publishes, any thread reads, without locks).
*/
class RecorderSession final : private juce::ChangeListener,
                              private juce::Timer
{
public:
    /** How often the audio and the end of a take's writing are checked. */
    static constexpr int pollHz = 10;

    /** Why the lock refused a command, and why a marker needs a take. */
    static constexpr const char* lockedReason = "LOCKED: unlock to stop or to change the arming";
    static constexpr const char* noTakeToMark = "No take is running: markers mark a take";

    /** Why a take runs without the chosen mirror: what its answer and its log
        say, and what the mirror's status shows meanwhile. */
    struct MirrorAbsence
    {
        const char* told;
        const char* shown;
    };

    static constexpr MirrorAbsence mirrorIsOutput { "The mirror folder is the output folder itself (by another path): this take has no mirror.",
                                                    "IT IS THE OUTPUT FOLDER" };
    static constexpr MirrorAbsence mirrorNotAnswering { "The mirror folder does not answer: this take has no mirror.", "NOT ANSWERING" };
    static constexpr MirrorAbsence mirrorDriveMissing { "The mirror folder's drive is not there: this take has no mirror.", "DRIVE MISSING" };
    /** What a take with its mirror on the output folder's drive is told. */
    static constexpr const char* mirrorOnSameDrive = "The mirror is on the same drive as the output folder: it will not protect against a drive failure.";

    /** What a take whose output folder's drive is not there is told (with
        the drive, and the folder it is written to instead). */
    static juce::String outputDriveMissingWarning (const juce::File& drive, const juce::File& folder);

    static constexpr MirrorAbsence mirrorStillWriting { "The mirror is still writing the last take: this take has no mirror.",
                                                        "STILL WRITING THE LAST TAKE" };

    /** The name of the takes' files when the project has none. */
    static constexpr const char* defaultSessionName = "Session";

    /** Told of every change, on the message thread, in the order they happen. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** A take started or ended (also when the device ended it). */
        virtual void transportChanged() {}

        /** The disk has written the last of an ended take: its files are complete. */
        virtual void takeWritten() {}

        /** A start was refused or came with a warning. */
        virtual void startAnswered (const StartAnswer&) {}

        virtual void armingChanged() {}

        /** The tracks changed: a project was loaded or the device changed. */
        virtual void tracksChanged() {}

        /** The output or mirror folder, the split or the pre-record choice changed. */
        virtual void takeSettingsChanged() {}

        virtual void remoteSettingsChanged() {}

        /** The screen's lock was switched on or off. */
        virtual void lockChanged() {}

        /** A marker was dropped (getMarkers), or a new take cleared them. */
        virtual void markersChanged() {}

        /** Takes that were never closed were found and mended: one line each. */
        virtual void takesRecovered (const juce::StringArray&) {}

        /** A new picture: pollHz times a second, and after each of the calls
            above (which come after the picture that shows their change). */
        virtual void pictureChanged() {}
    };

    /** The markers a picture lists by name; its count covers all of them. */
    static constexpr int markersPictured = 5;

    /** Registers the engine with the device manager until destroyed. Takes go to
        "Molvane Sessions" on the desktop until another folder is set. With
        `remembered`, the output folder and the split choice are read from it
        and every change is written to it, so that they outlive the session and
        the program; it must outlive the session. */
    explicit RecorderSession (juce::AudioDeviceManager& deviceManager, juce::PropertiesFile* remembered = nullptr);

    /** Ends a running take, waits without a time limit until its files are
        written, and unregisters the engine. Each take's log (TakeJournal) is
        written as things happen. */
    ~RecorderSession() override;

    void loadProject (const ProjectDef& project);
    const juce::String& getProjectName() const noexcept { return projectName; }

    /** The rate the project asks for; the device's own rate is what records. */
    int getProjectSampleRate() const noexcept { return projectSampleRate; }

    /** The folder of the next take; created only when a take starts. */
    void setOutputDirectory (const juce::File& folder);
    const juce::File& getOutputDirectory() const noexcept { return outputDirectory; }

    /** A second folder (on another drive) that gets the same files, written
        independently of the output folder's; juce::File() for none. False, and
        nothing changes, while a take runs or is written, or for the output
        folder itself (by any path: compared by device and inode). A take
        whose mirror turns out to be its output folder runs without it and
        says so. Remembered like the output folder. */
    bool setMirrorDirectory (const juce::File& folder);
    const juce::File& getMirrorDirectory() const noexcept { return mirrorDirectory; }

    /** Looks, off the message thread, for takes in the output and mirror
        folders that were never closed and mends them (TakeRecovery); listeners
        hear of what was found. Also done whenever either folder is chosen. */
    void recoverTakes();

    /** A split choice (60, 90, 120) or 0; anything else counts as 0. Ignored
        while a take runs. */
    void setSplitMinutes (int minutes);
    void cycleSplitMinutes();
    int getSplitMinutes() const noexcept { return splitMinutes; }

    /** The pre-record in seconds (PreRecordHistory::choices), remembered with
        the split choice. Ignored while a take runs or is being written. */
    void setPreRecordSeconds (int seconds);
    void cyclePreRecordSeconds();
    int getPreRecordSeconds() const noexcept { return engine.getPreRecordSeconds(); }

    /** The only way to start, stop, mark, arm or lock: applies the record-safe
        lock by the command's source (RecorderCommand::isHeldByLock) and the
        start policy (the output folder is made, then a take starts unless the
        last one is still being written or the free space is too small for the
        armed tracks, StartPolicy), names the source in the take's log, and
        says what came of it. A stop ends the take at once; the disk goes on
        writing what was captured (isFinishing), and listeners hear of the end
        and of the finish. A marker lands at the take's position now, in every
        file that holds it (as a cue point, when the file closes), the take
        log and "<take>_markers.csv"; an empty name becomes "Marker <n>".
        Slots outside the tracks change nothing. */
    CommandOutcome execute (const RecorderCommand& command);

    /** What the lock would say to `command` now: refused with the reason, or
        done. Nothing changes. */
    CommandOutcome check (const RecorderCommand& command) const;

    /** The tracks' levels and waveforms as they are now, for the meters. */
    LevelsView levels() const noexcept { return LevelsView (engine); }

    /** The newest picture of the session; any thread, never waits. */
    SnapshotExchange<SessionSnapshot>::Pinned picture() const { return pictures.read(); }

    /** The markers of the running or last take, in order. */
    const std::vector<TakeMarker>& getMarkers() const noexcept { return record.getMarkers(); }

    bool isRecording() const noexcept { return engine.isRecording(); }
    bool isFinishing() const { return engine.isFinishing(); }

    /** Message thread: the mirror still writes an ended take in the
        background, with this many seconds of audio to go. */
    bool isMirrorWriting() const { return engine.isMirrorWriting(); }
    double mirrorSecondsToFinish() const { return engine.mirrorSecondsToFinish(); }

    /** Message thread, when the program ends without waiting for a mirror
        still writing the last take: the log says so and ends, and the
        mirror's thread is left to write on while the process lives
        (RecorderEngine::leaveMirrorWriting). */
    void leaveTheMirrorWriting();

    /** During a take: the device stopped, and the take waits for it. */
    bool isDeviceLost() const noexcept { return isRecording() && ! engine.isDeviceRunning(); }

    /** Record-safe: while locked, the screen's mouse and keys change no arming
        and stop no take; remote commands still do. */
    bool isLocked() const noexcept { return locked; }

    /** The phone page's port and PIN are remembered with the output folder. */
    void setRemoteSettings (const RemoteSettings& settings);
    const RemoteSettings& getRemoteSettings() const noexcept { return remoteSettings; }

    /** Whoever serves the phone page says whether it could take its port;
        listeners hear it as a change of the remote settings. */
    enum class PhonePage
    {
        notOpened,
        serving,
        portTaken
    };

    void setPhonePage (PhonePage state);
    PhonePage getPhonePage() const noexcept { return phonePage; }

    RecorderEngine& getEngine() noexcept { return engine; }
    const RecorderEngine& getEngine() const noexcept { return engine; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    using Source = RecorderCommand::Source;

    CommandOutcome startTake (Source source);
    CommandOutcome stopTake (Source source);
    CommandOutcome addMarker (Source source, const juce::String& name);
    CommandOutcome setArmed (Source source, int slot, bool armed);
    CommandOutcome armAll (Source source, bool armed);
    CommandOutcome setLocked (Source source, bool shouldBeLocked);
    CommandOutcome clearOvers (Source source, int slot);
    SessionSnapshot makePicture() const;
    StatusText::SafetyInputs safetyInputs() const; // read now, the volume's free space too
    StatusText::MirrorInputs mirrorInputs() const; // the same
    juce::int64 estimatedBytesPerSecond() const; // of the armed tracks at the device's rate
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void watchTheFinish();
    void checkTheFinish();
    void endTheLog();
    void readRemembered();
    void learnDrives();
    void tendTheJackClient();
    TakeSettings takeSettings() const;
    StartAnswer checkSpace() const;
    const MirrorAbsence* whyNoMirror() const;
    void recoverTakesIn (const juce::File& folder);
    void toldOfRecovery (const juce::File& folder, const juce::StringArray& found, int lookAgainInMs);
    void lookAgainAtQuietTakes (double nowMs);

    /** At REC, how long a mirror chosen a moment ago may take for its first
        look (the message thread waits no longer on any folder). */
    static constexpr int firstLookWaitMs = 200;
    static constexpr int recLookWaitMs = 500; // a mirror whose look takes longer at REC is left out as not answering

    /** After a take that looked live has been quiet long enough, so that its
        last writes are older than the live interval for certain. */
    static constexpr int lookAgainMarginMs = 500;

    /** Publishes a new picture, then calls `method` and pictureChanged on every
        listener; one removed by an earlier call is skipped. */
    template <typename... Args>
    void tell (void (Listener::*method) (Args...), const std::decay_t<Args>&... args);

    template <typename Call>
    void callListeners (Call&& call);

    juce::AudioDeviceManager& deviceManager;
    RememberedSettings remembered;
    DeviceKeeper deviceKeeper;
    RecorderEngine engine;
    juce::String projectName;
    int projectSampleRate = 0;
    ProjectDef::TimeReference timeReference = ProjectDef::TimeReference::takeStart;
    bool numberedFileNames = false;
    juce::File outputDirectory;
    juce::File mirrorDirectory;
    int splitMinutes = 0;
    RemoteSettings remoteSettings;
    PhonePage phonePage = PhonePage::notOpened;
    juce::Array<Listener*> listeners;
    AudioWatchdog watchdog { engine };
    DiskStallWatch diskWatch { engine };
    FolderWatch outputWatch, mirrorWatch; // the folders' existence and free space, looked at off this thread
    DriveMemory outputDrive, mirrorDrive; // the drives they were on
    bool locked = false;
    TakeRecord record { engine };
    TimecodeWatch timecode { engine };
    bool finishWatched = false; // a stopped take whose end on disk is still to be told, or logged
    bool writtenTold = false; // of that take: takeWritten was told (the output folder has it)
    const MirrorAbsence* mirrorLeftOut = nullptr; // why the running or last take left out the chosen mirror
    SnapshotExchange<SessionSnapshot> pictures;
    juce::int64 picturesMade = 0;
    juce::ThreadPool recovery { 1 }; // its jobs only touch files; the destructor waits for them

    struct LookAgain
    {
        juce::File folder;
        double atMs; // by the millisecond counter
    };

    std::vector<LookAgain> toLookAgain; // message thread: folders with a take that looked live, and when to look again

    JUCE_DECLARE_WEAK_REFERENCEABLE (RecorderSession)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderSession)
};
