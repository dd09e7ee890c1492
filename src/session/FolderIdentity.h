// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Whether two paths name the same folder: by device and inode when both
    exist, so that a link, a second mount of it or a path with ".." is seen
    through; by the path alone when either is not there yet. Any thread; it
    asks the file system. */
namespace FolderIdentity
{
bool same (const juce::File& a, const juce::File& b);

/** Whether two folders lie on one file system (one drive), a folder not made
    yet where it will be made: a copy on it protects against nothing that
    takes the drive. */
bool sameDrive (const juce::File& a, const juce::File& b);

/** The mount point of the file system a folder is on, or, for one not made
    yet, will be made on (its nearest existing parent's); juce::File() when
    nothing of its path is there. */
juce::File driveOf (const juce::File& folder);
} // namespace FolderIdentity
