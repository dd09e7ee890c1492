// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RememberedSettings.h"

namespace
{
// Any path that is not absolute becomes juce::File(), which Values treats as not kept.
juce::File absolutePath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

RememberedSettings::Values RememberedSettings::read() const
{
    Values values;

    // Without a settings file every field keeps its default from Values.
    if (file == nullptr)
        return values;

    values.outputFolder = absolutePath (file->getValue (outputFolderKey));
    values.mirrorFolder = absolutePath (file->getValue (mirrorFolderKey));
    values.outputDrive = absolutePath (file->getValue (outputDriveKey));
    values.mirrorDrive = absolutePath (file->getValue (mirrorDriveKey));
    // getIntValue gives 0 for a missing or non-numeric entry; the range is left for the session to
    // check.
    values.splitMinutes = file->getIntValue (splitMinutesKey);
    values.preRecordSeconds = file->getIntValue (preRecordKey);

    // Only 1 to 65535 is taken; a stored 0 or 70000 leaves the default phone port in place.
    if (const int port = file->getIntValue (phonePortKey); port > 0 && port < 65536)
        values.remote.phonePort = port;

    values.remote.phonePin = file->getValue (phonePinKey);

    // The project is restored only if its JSON loads; its file comes from a separate key, which
    // keepLastProject writes alongside it.
    if (ProjectDef project; project.loadFromJsonText (file->getValue (lastProjectKey)))
    {
        project.file = absolutePath (file->getValue (lastProjectFileKey));
        values.lastProject = project;
    }

    values.audioDevice = file->getValue (audioDeviceKey);

    // Anything but a JSON array gives no recent projects; relative entries are skipped, a repeated
    // path is added once, and at most recentProjectsKept are taken in stored, newest-first order.
    if (const auto kept = juce::JSON::parse (file->getValue (recentProjectsKey)); kept.isArray())
        for (const auto& path : *kept.getArray())
            if (const auto project = absolutePath (path.toString()); project != juce::File() && values.recentProjects.size() < recentProjectsKept)
                values.recentProjects.addIfNotAlreadyThere (project);

    return values;
}

void RememberedSettings::keep (const char* key, const juce::var& value)
{
    if (file != nullptr)
        file->setValue (key, value);
}

void RememberedSettings::keepOutputFolder (const juce::File& folder)
{
    keep (outputFolderKey, folder.getFullPathName());
}

void RememberedSettings::keepMirrorFolder (const juce::File& folder)
{
    keep (mirrorFolderKey, folder.getFullPathName());
}

void RememberedSettings::keepOutputDrive (const juce::File& mountPoint)
{
    keep (outputDriveKey, mountPoint.getFullPathName());
}

void RememberedSettings::keepMirrorDrive (const juce::File& mountPoint)
{
    keep (mirrorDriveKey, mountPoint.getFullPathName());
}

void RememberedSettings::keepSplitMinutes (int minutes)
{
    keep (splitMinutesKey, minutes);
}

void RememberedSettings::keepPreRecordSeconds (int seconds)
{
    keep (preRecordKey, seconds);
}

// Only the phone port and PIN are kept; the OSC host and ports are not.
void RememberedSettings::keepPhonePage (const RemoteSettings& settings)
{
    keep (phonePortKey, settings.phonePort);
    keep (phonePinKey, settings.phonePin);
}

void RememberedSettings::keepLastProject (const ProjectDef& project)
{
    keep (lastProjectKey, project.toJsonText());
    keep (lastProjectFileKey, project.file.getFullPathName());
}

void RememberedSettings::keepRecentProject (const juce::File& projectFile)
{
    // The new file goes first, then the stored entries other than it fill up to
    // recentProjectsKept; with 8 kept and 8 stored that do not include it, the oldest is dropped.
    juce::Array<juce::var> paths { projectFile.getFullPathName() };

    for (const auto& older : read().recentProjects)
        if (older != projectFile && paths.size() < recentProjectsKept)
            paths.add (older.getFullPathName());

    keep (recentProjectsKey, juce::JSON::toString (paths, true));
}

void RememberedSettings::keepAudioDevice (const juce::String& managerState)
{
    keep (audioDeviceKey, managerState);
}
