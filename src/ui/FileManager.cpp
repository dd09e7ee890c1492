// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileManager.h"

namespace FileManager
{
namespace
{
    juce::File opener()
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile ("xdg-open"); candidate.existsAsFile())
                return candidate;

        return {};
    }
} // namespace

bool isAvailable()
{
    return opener() != juce::File();
}

// The child is left to run: the file manager outlives the request.
bool open (const juce::File& folder)
{
    const auto program = opener();

    if (program == juce::File() || folder == juce::File())
        return false;

    juce::ChildProcess child;
    return child.start (juce::StringArray { program.getFullPathName(), folder.getFullPathName() }, 0);
}
} // namespace FileManager
