// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "session/RememberedSettings.h"
#include "ui/ProjectEditorComponent.h"
#include "ui/Question.h"
#include "ui/RecorderComponent.h"

#include <utility>

MainWindow::MainWindow (const juce::String& name, juce::AudioDeviceManager& dm, juce::PropertiesFile& s)
    : juce::DocumentWindow (name, juce::Colour (0xff111111), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      deviceManager (dm),
      settings (s)
{
    // The last project, as last recorded or edited: a restart in the middle
    // of a show goes on under the show's name.
    lastProject = RememberedSettings (&settings).read().lastProject.value_or (ProjectDef {});
    showProjectEditor();

    setResizable (true, true);
    setResizeLimits (700, 420, 1920, 1200);
    centreWithSize (960, 720);
    setVisible (true);
    setUsingNativeTitleBar (true);
}

// The screen refers to the session or the survey, so it goes first.
MainWindow::~MainWindow()
{
    closeEndpoints();
    clearContentComponent();
    inputSurvey.reset();
    endSession();
}

// Both switches run inside a callback of the screen being replaced, which is
// destroyed here: the project is a copy held outside it. The endpoints go
// before the screen, the screen before its session.
void MainWindow::showProjectEditor()
{
    closeEndpoints();

    auto editor = std::make_unique<ProjectEditorComponent>();
    editor->setProject (lastProject.tracks.empty() ? ProjectDef::makeDefault (8) : lastProject);
    editor->onStartRecording = [this] (const ProjectDef& project)
    {
        lastProject = project;
        RememberedSettings (&settings).keepLastProject (lastProject);
        showRecorder (lastProject);
    };
    editor->onEdited = [this] (const ProjectDef& edited)
    { RememberedSettings (&settings).keepLastProject (edited); };
    editor->recentProjects = [this]
    { return RememberedSettings (&settings).read().recentProjects; };
    editor->onProjectFileUsed = [this] (const juce::File& file)
    { RememberedSettings (&settings).keepRecentProject (file); };

    editor->setSize (960, 720);
    auto* shown = editor.get();
    setContentOwned (editor.release(), false);
    endSession();

    // After the session: the device has one listener at a time.
    inputSurvey = std::make_unique<InputSurvey> (deviceManager);
    shown->setInputSurvey (inputSurvey.get());
    setName ("Molvane - Project Editor");
}

void MainWindow::showRecorder (const ProjectDef& project)
{
    closeEndpoints();
    clearContentComponent();
    inputSurvey.reset();
    endSession();

    session = std::make_unique<RecorderSession> (deviceManager, &settings);
    session->loadProject (project);
    session->addListener (this);

    auto recorder = std::make_unique<RecorderComponent> (*session);
    recorder->onBackToEditor = [this]
    { endTakeThen ([this]
                   { showProjectEditor(); }); };
    recorder->setSize (960, 720);
    setContentOwned (recorder.release(), false);
    setName ("Molvane - " + project.name);

    appliedRemote = session->getRemoteSettings();
    oscController = std::make_unique<OscController> (*session, appliedRemote);
    httpServer = std::make_unique<ReaperHttpServer> (*session);
    openPhonePage();
}

void MainWindow::closeEndpoints()
{
    phoneServer.reset();
    httpServer.reset();
    oscController.reset();
}

void MainWindow::openPhonePage()
{
    phoneServer.reset(); // releases the port before it is bound again
    phoneServer = std::make_unique<PhoneServer> (*session, appliedRemote.phonePort, appliedRemote.phonePin);
    session->setPhonePage (phoneServer->isServing() ? RecorderSession::PhonePage::serving : RecorderSession::PhonePage::portTaken);
}

// While the disk finishes, `next` waits for the session to say the take is
// written.
void MainWindow::endTakeThen (std::function<void()> next)
{
    afterTake = std::move (next);

    if (session != nullptr)
        session->execute (RecorderCommand::stop (RecorderCommand::Source::program));

    if (session == nullptr || ! session->isFinishing())
        runAfterTake();
}

// Told inside the session's own calls: what waits runs once they have
// returned, as it may destroy the session.
void MainWindow::takeWritten()
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainWindow> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->runAfterTake(); });
}

void MainWindow::runAfterTake()
{
    // Last: it may replace the screen or end the application.
    if (auto next = std::exchange (afterTake, nullptr))
        next();
}

void MainWindow::endSession()
{
    if (session != nullptr)
        session->removeListener (this);

    session.reset();
}

// Only an endpoint whose settings changed is made again; the old one goes
// first, so that it has released its port before the new one binds it. The
// HTTP server has no settings.
void MainWindow::remoteSettingsChanged()
{
    const auto wanted = session->getRemoteSettings();
    const auto before = std::exchange (appliedRemote, wanted);

    if (wanted.oscHost != before.oscHost || wanted.oscReceivePort != before.oscReceivePort || wanted.oscSendPort != before.oscSendPort)
    {
        oscController.reset();
        oscController = std::make_unique<OscController> (*session, wanted);
    }

    if (wanted.phonePort != before.phonePort || wanted.phonePin != before.phonePin)
        openPhonePage();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void MainWindow::askThenQuit (std::function<void()> quit)
{
    auto endThenQuit = [this, quit = std::move (quit)]
    { endTakeThen ([this, quit]
                   { askAboutTheMirrorThen (quit); }); };

    if (auto* recorder = dynamic_cast<RecorderComponent*> (getContentComponent()))
        recorder->askToStopThen ("quit Molvane", std::move (endThenQuit));
    else
        endThenQuit();
}

void MainWindow::askAboutTheMirrorThen (std::function<void()> quit)
{
    if (session == nullptr || ! session->isMirrorWriting())
    {
        quit();
        return;
    }

    const auto seconds = juce::String (session->mirrorSecondsToFinish(), 1);
    const auto safeThis = juce::Component::SafePointer<MainWindow> (this);
    Question::ask (
        "The mirror is still writing the last take", "The output folder has the whole take. The mirror has " + seconds + " s of audio still to write.\n\n"
                                                                                                                         "Quit now, and the mirror's files of this take stay as far as its disk took them.",
        waitForMirrorButton,
        quitNowButton,
        [safeThis, quit]
        {
                       if (safeThis != nullptr && safeThis->session != nullptr)
                           safeThis->session->leaveTheMirrorWriting();

                       quit(); },
        [safeThis, quit]
        {
                       if (safeThis != nullptr)
                           safeThis->waitForTheMirrorThen (quit); });
}

// The screen shows the mirror finishing meanwhile; closing the window again
// asks again.
void MainWindow::waitForTheMirrorThen (std::function<void()> quit)
{
    if (session == nullptr || ! session->isMirrorWriting())
    {
        quit();
        return;
    }

    juce::Timer::callAfterDelay (mirrorPollMs, [safeThis = juce::Component::SafePointer<MainWindow> (this), quit]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->waitForTheMirrorThen (quit); });
}
