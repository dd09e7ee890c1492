// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderIdentity.h"

#include <optional>
#include <sys/stat.h>

namespace
{
struct Existing
{
    juce::File folder; // juce::File(): nothing of the path is there
    dev_t device {};
};

// A folder not made yet will be made on its nearest existing parent's drive.
Existing nearestExisting (juce::File folder)
{
    struct stat info
    {
    };

    for (; folder != juce::File(); folder = folder.getParentDirectory())
    {
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
            return { folder, info.st_dev };

        if (folder.getParentDirectory() == folder)
            break;
    }

    return {};
}
} // namespace

bool FolderIdentity::sameDrive (const juce::File& a, const juce::File& b)
{
    const auto first = nearestExisting (a), second = nearestExisting (b);
    return first.folder != juce::File() && second.folder != juce::File() && first.device == second.device;
}

// Up while the parent is on the same device: the last one is where the
// file system is mounted.
juce::File FolderIdentity::driveOf (const juce::File& folder)
{
    auto [top, device] = nearestExisting (folder);

    for (auto parent = top.getParentDirectory(); top != juce::File() && parent != top; parent = top.getParentDirectory())
    {
        if (const auto above = nearestExisting (parent); above.folder != parent || above.device != device)
            break;

        top = parent;
    }

    return top;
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
