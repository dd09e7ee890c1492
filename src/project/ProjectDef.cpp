// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectDef.h"
#include "platform/JuceCompat.h"

namespace
{
constexpr const char* timeReferenceKey = "timeReference";
constexpr const char* timeOfDayValue = "timeOfDay";
constexpr const char* ltcValue = "ltc";
constexpr const char* ltcInputKey = "ltcInput";
constexpr const char* numberedFileNamesKey = "numberedFileNames";
} // namespace

ProjectDef ProjectDef::makeDefault (int count)
{
    ProjectDef project;

    for (int i = 0; i < count; ++i)
        project.tracks.push_back ({ "Track " + juce::String (i + 1).paddedLeft ('0', 2), i, true });

    return project;
}

juce::String ProjectDef::toJsonText() const
{
    juce::Array<juce::var> trackArray;

    for (const auto& track : tracks)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", track.name);
        object->setProperty ("inputChannel", track.inputChannel);
        object->setProperty ("armed", track.armed);
        trackArray.add (juce::var (object));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("name", name);
    root->setProperty ("sampleRate", sampleRate);
    root->setProperty ("frameRate", frameRate);
    root->setProperty ("tracks", trackArray);

    // Written only when it is not the default, so that the file of a project
    // without it stays as it was.
    if (timeReference == TimeReference::timeOfDay)
        root->setProperty (timeReferenceKey, timeOfDayValue);

    if (timeReference == TimeReference::ltc)
    {
        root->setProperty (timeReferenceKey, ltcValue);
        root->setProperty (ltcInputKey, ltcInput);
    }

    if (numberedFileNames)
        root->setProperty (numberedFileNamesKey, true);

    // JSON::toString ends lines with "\r\n" on Windows only; normalise so that the
    // file is byte-identical wherever it was written.
    const auto text = JuceCompat::asciiJson (juce::var (root), 15);
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool ProjectDef::saveToFile (const juce::File& target)
{
    // Like File::replaceWithText, but a failed write (a full disk) must leave the
    // previous file in place and report false rather than replace it with a
    // truncated one.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.writeText (toJsonText(), false, false, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    file = target;
    return true;
}

bool ProjectDef::loadFromFile (const juce::File& source)
{
    if (! loadFromJsonText (source.loadFileAsString()))
        return false;

    file = source;
    return true;
}

bool ProjectDef::loadFromJsonText (const juce::String& text)
{
    const auto root = juce::JSON::parse (text);

    if (root.getDynamicObject() == nullptr) // arrays count as objects to var::isObject
        return false;

    name = root["name"].toString();
    sampleRate = static_cast<int> (root["sampleRate"]);
    frameRate = root["frameRate"].toString();

    if (frameRate.isEmpty())
        frameRate = defaultFrameRate;

    const auto reference = root[timeReferenceKey].toString();
    timeReference = reference == timeOfDayValue ? TimeReference::timeOfDay : reference == ltcValue ? TimeReference::ltc
                                                                                                   : TimeReference::takeStart;
    ltcInput = timeReference == TimeReference::ltc ? juce::jmax (0, static_cast<int> (root[ltcInputKey])) : 0; // like a track's input, not range-checked here
    numberedFileNames = root[numberedFileNamesKey].isBool() && static_cast<bool> (root[numberedFileNamesKey]);
    tracks.clear();

    if (const auto* array = root["tracks"].getArray())
    {
        for (const auto& element : *array)
            tracks.push_back ({ element["name"].toString(),
                                static_cast<int> (element["inputChannel"]),
                                static_cast<bool> (element["armed"]) });
    }

    return true;
}
