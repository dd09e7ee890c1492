// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RemoteSettings.h"
#include "project/ProjectDef.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/** What a session keeps in the settings file, so that it outlives "< EDIT"
    and a restart: the output and mirror folders, the split and pre-record
    choices, the drives the folders are on, the phone page's port and PIN (the PIN as PhonePin::protect
    keeps it), the last project, the recent project files and the audio
    device chosen. Without a file nothing is kept. Message thread only; the file
    must outlive it.
*/
class RememberedSettings final
{
public:
    static constexpr const char* outputFolderKey = "outputFolder";
    static constexpr const char* mirrorFolderKey = "mirrorFolder";
    static constexpr const char* outputDriveKey = "outputDrive";
    static constexpr const char* mirrorDriveKey = "mirrorDrive";
    static constexpr const char* splitMinutesKey = "splitMinutes";
    static constexpr const char* preRecordKey = "preRecordSeconds";
    static constexpr const char* phonePortKey = "phonePort";
    static constexpr const char* phonePinKey = "phonePin";
    static constexpr const char* lastProjectKey = "lastProject";
    static constexpr const char* lastProjectFileKey = "lastProjectFile";
    static constexpr const char* recentProjectsKey = "recentProjects";
    static constexpr const char* audioDeviceKey = "audioDevice";
    static constexpr int recentProjectsKept = 8;

    /** What the file holds; what it lacks, or holds in a form that cannot be
        used, is left as the session's default. A folder that is not there now
        is kept: it may be a drive not yet plugged in. */
    struct Values
    {
        juce::File outputFolder, mirrorFolder; // juce::File(): not kept
        juce::File outputDrive, mirrorDrive; // where their drives were mounted (DriveMemory)
        int splitMinutes = 0; // as kept; the session checks it
        int preRecordSeconds = 0; // the same
        RemoteSettings remote;
        std::optional<ProjectDef> lastProject; // as last recorded or edited, saved or not, with its file
        juce::Array<juce::File> recentProjects; // project files last saved or opened, newest first
        juce::String audioDevice; // the device chosen, as the device manager's state (XML)
    };

    explicit RememberedSettings (juce::PropertiesFile* settingsFile) : file (settingsFile) {}

    Values read() const;

    void keepOutputFolder (const juce::File& folder);
    void keepMirrorFolder (const juce::File& folder);
    void keepOutputDrive (const juce::File& mountPoint);
    void keepMirrorDrive (const juce::File& mountPoint);
    void keepSplitMinutes (int minutes);
    void keepPreRecordSeconds (int seconds);
    void keepPhonePage (const RemoteSettings& settings);

    /** The project as it is now, saved or not, so that the next start
        opens it: a restart in the middle of a show records under its name. */
    void keepLastProject (const ProjectDef& project);

    /** A project file just saved or opened goes first in the recent ones;
        the oldest past recentProjectsKept is forgotten. */
    void keepRecentProject (const juce::File& projectFile);

    /** The device chosen in the device window (DeviceChoice opens it at
        the next start). */
    void keepAudioDevice (const juce::String& managerState);

private:
    void keep (const char* key, const juce::var& value);

    juce::PropertiesFile* const file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RememberedSettings)
};
