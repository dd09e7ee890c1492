// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "ui/ProjectEditorComponent.h"
#include "ui/RecorderComponent.h"

MainWindow::MainWindow (const juce::String& name, juce::AudioDeviceManager& dm)
    : juce::DocumentWindow (name, juce::Colour (0xff111111), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      deviceManager (dm)
{
    showProjectEditor();

    setResizable (true, true);
    setResizeLimits (700, 420, 1920, 1200);
    centreWithSize (960, 720);
    setVisible (true);
    setUsingNativeTitleBar (true);
}

MainWindow::~MainWindow() = default;

// They refer to the screen about to be replaced.
void MainWindow::destroyRemoteEndpoints()
{
    httpServer.reset();
    oscController.reset();
}

// Both switches run inside a callback of the screen being replaced, which is
// destroyed here: the project is a copy held outside it.
void MainWindow::showProjectEditor()
{
    destroyRemoteEndpoints();

    auto editor = std::make_unique<ProjectEditorComponent>();
    editor->setProject (lastProject.tracks.empty() ? ProjectDef::makeDefault (8) : lastProject);
    editor->onStartRecording = [this] (const ProjectDef& project)
    {
        lastProject = project;
        showRecorder (lastProject);
    };

    editor->setSize (960, 720);
    setContentOwned (editor.release(), false);
    setName ("Molvane - Project Editor");
}

void MainWindow::showRecorder (const ProjectDef& project)
{
    destroyRemoteEndpoints();

    auto recorder = std::make_unique<RecorderComponent> (deviceManager);
    recorder->loadProject (project);
    recorder->onBackToEditor = [this]
    { showProjectEditor(); };

    auto& screen = *recorder;
    recorder->setSize (960, 720);
    setContentOwned (recorder.release(), false);
    setName ("Molvane - " + project.name);

    oscController = std::make_unique<OscController> (screen.engine, screen, screen.oscReceivePort, screen.oscSendPort, screen.oscHost);
    httpServer = std::make_unique<ReaperHttpServer> (screen.engine, screen, 8080);

    // The old controller goes first, so that its receiver has released the port
    // before the new one binds it; the HTTP server is left alone.
    screen.onOscSettingsChanged = [this, &screen] (const juce::String& host, int receivePort, int sendPort)
    {
        oscController.reset();
        oscController = std::make_unique<OscController> (screen.engine, screen, receivePort, sendPort, host);
    };
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
