// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveMemory.h"

bool DriveMemory::learn (const FolderWatch::Look& look)
{
    // Only a look that got an answer and has a drive teaches anything; a folder that is absent
    // counts only while learnNext is set, which any look that passes then clears, even one naming
    // the same drive.
    if (! look.looked || ! look.answering || look.drive == juce::File() || ! (look.exists || learnNext))
        return false;

    learnNext = false;

    if (look.drive == drive)
        return false;

    drive = look.drive;
    return true;
}

bool DriveMemory::isMissing (const FolderWatch::Look& look) const
{
    // Missing only when a drive has been learned, the folder is absent and the look names a
    // different drive.
    return look.looked && look.answering && ! look.exists && ! learnNext && drive != juce::File() && look.drive != drive;
}
