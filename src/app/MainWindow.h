// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/ProjectDef.h"
#include "remote/OscController.h"
#include "remote/ReaperHttpServer.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The one window: shows the project editor or the recorder screen and switches
    between them. The current screen is its owned content; while it is the
    recorder, the window also owns the OSC controller and the HTTP server that
    act on it, and destroys them before the screen. Message thread only.
*/
class MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& name, juce::AudioDeviceManager& deviceManager);
    ~MainWindow() override;

    void showProjectEditor();
    void showRecorder (const ProjectDef& project);

    void closeButtonPressed() override;

private:
    void destroyRemoteEndpoints();

    juce::AudioDeviceManager& deviceManager;
    ProjectDef lastProject;

    // Declared in this order so that they are destroyed in reverse, the HTTP
    // server first, and both before the base class destroys the screen.
    std::unique_ptr<OscController> oscController;
    std::unique_ptr<ReaperHttpServer> httpServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
