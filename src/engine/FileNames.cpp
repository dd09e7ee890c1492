// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

namespace FileNames
{
juce::String makeSafe (const juce::String& name)
{
    return name.replaceCharacters (" /\\:*?\"<>|", "__________");
}

juce::String partSuffix (int part, bool splitting)
{
    return splitting ? "_part" + juce::String (part).paddedLeft ('0', 3) : juce::String();
}

juce::String chooseTakeStem (const juce::File& folder, const juce::String& safeSession, const juce::String& timestamp)
{
    const auto base = safeSession + "_" + timestamp;

    // The session name is already safe, so it holds no wildcard characters.
    const auto isTaken = [&folder] (const juce::String& stem)
    {
        return ! folder.findChildFiles (juce::File::findFilesAndDirectories, false, stem + "_*").isEmpty();
    };

    if (! isTaken (base))
        return base;

    for (int n = 2;; ++n)
        if (const auto candidate = base + "-" + juce::String (n); ! isTaken (candidate))
            return candidate;
}

juce::StringArray makeUnique (const juce::StringArray& names, const juce::Array<bool>& used)
{
    juce::StringArray result;
    juce::StringArray taken;

    for (int i = 0; i < names.size(); ++i)
    {
        auto name = names[i];

        if (used[i])
        {
            if (taken.contains (name, true))
            {
                const auto base = name + "_" + juce::String (i + 1);
                name = base;

                for (int n = 2; taken.contains (name, true); ++n)
                    name = base + "_" + juce::String (n);
            }

            taken.add (name);
        }

        result.add (name);
    }

    return result;
}
} // namespace FileNames
