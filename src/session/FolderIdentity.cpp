// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderIdentity.h"

#include <optional>
#include <sys/stat.h>

// A folder not made yet will be made on its nearest existing parent's drive.
bool FolderIdentity::sameDrive (const juce::File& a, const juce::File& b)
{
    const auto device = [] (juce::File folder) -> std::optional<dev_t>
    {
        struct stat info
        {
        };

        for (; folder != juce::File(); folder = folder.getParentDirectory())
        {
            if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
                return info.st_dev;

            if (folder.getParentDirectory() == folder)
                break;
        }

        return std::nullopt;
    };

    const auto first = device (a), second = device (b);
    return first.has_value() && first == second;
}

bool FolderIdentity::same (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;

    struct stat first
    {
    }, second {};

    if (::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;

    return a == b;
}
