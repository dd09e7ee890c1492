// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/ProjectDef.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The one window: shows the project editor or the recorder screen and switches
    between them. The current screen is its owned content. Message thread only.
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
    juce::AudioDeviceManager& deviceManager;
    ProjectDef lastProject;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
