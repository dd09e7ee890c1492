// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderIdentity.h"

#include <sys/stat.h>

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
