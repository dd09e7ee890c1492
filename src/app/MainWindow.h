// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/ProjectDef.h"
#include "remote/OscController.h"
#include "remote/PhoneServer.h"
#include "remote/ReaperHttpServer.h"
#include "session/InputSurvey.h"
#include "session/RecorderSession.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one window: shows the project editor or the recorder screen and switches
    between them. The current screen is its owned content. While it is the
    recorder, the window also owns the recording session the screen shows, and
    the OSC controller, the HTTP server and the phone page's server that act on
    it; it destroys them in the order endpoints, screen, session. While it is
    the editor, it owns the survey of the device's inputs the editor shows,
    destroyed after the editor. Message thread only.
*/
class MainWindow final : public juce::DocumentWindow,
                         private RecorderSession::Listener
{
public:
    /** `settings` keeps the recorder's output folder and split choice across
        screens and runs; it must outlive the window. */
    MainWindow (const juce::String& name, juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings);
    ~MainWindow() override;

    void showProjectEditor();
    void showRecorder (const ProjectDef& project);

    /** Ends a running take and runs `next` once its files are written, with the
        window working meanwhile (it shows the disk finishing); at once when no
        take is running or being written. A later call replaces a waiting `next`. */
    void endTakeThen (std::function<void()> next);

    /** The user asked to quit (the close button, the desktop's quit): during
        a take the recorder screen asks first, and a locked screen refuses;
        then the take is ended and written out (endTakeThen) before `quit`.
        A mirror still writing the last take is asked about too: wait for it
        (the screen shows it finishing; `quit` once it is done), or quit now
        and leave it (RecorderSession::leaveTheMirrorWriting). */
    void askThenQuit (std::function<void()> quit);

    static constexpr const char* waitForMirrorButton = "Wait for the mirror";
    static constexpr const char* quitNowButton = "Quit now";
    static constexpr int mirrorPollMs = 200;

    /** The session of the recorder screen, or null while the editor is shown. */
    RecorderSession* getSession() const noexcept { return session.get(); }

    void closeButtonPressed() override;

private:
    void remoteSettingsChanged() override;
    void takeWritten() override;
    void runAfterTake();
    void askAboutTheMirrorThen (std::function<void()> quit);
    void waitForTheMirrorThen (std::function<void()> quit);
    void endSession();
    void closeEndpoints();
    void openPhonePage();

    juce::AudioDeviceManager& deviceManager;
    juce::PropertiesFile& settings;
    juce::TooltipWindow tooltipWindow;
    ProjectDef lastProject;
    std::function<void()> afterTake; // waits for the disk to finish the last take

    // Declared in this order so that they are destroyed in reverse: the phone
    // page's server, the HTTP server, the OSC controller, then the session, all after the window's own
    // destructor has dropped the screen.
    std::unique_ptr<InputSurvey> inputSurvey; // only while the editor is shown
    std::unique_ptr<RecorderSession> session;
    std::unique_ptr<OscController> oscController;
    std::unique_ptr<ReaperHttpServer> httpServer;
    std::unique_ptr<PhoneServer> phoneServer;
    RemoteSettings appliedRemote; // what the endpoints were made with

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
