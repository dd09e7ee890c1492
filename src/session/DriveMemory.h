// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderWatch.h"

/** The drive a chosen folder (the output folder, the mirror) is on, kept
    through restarts, so that a folder whose drive is not plugged in now is
    told apart from one not made yet: without it, REC would make the folder
    on whatever is mounted beneath (the system disk).

    The drive is learnt from the folder's looks: the first look after the
    folder is chosen, and every look that finds the folder there. Message
    thread only.
*/
class DriveMemory final
{
public:
    DriveMemory() = default;

    /** The drive kept from before (juce::File(): none known). */
    explicit DriveMemory (const juce::File& kept) : drive (kept) {}

    /** A folder was chosen: the next look tells its drive. */
    void chosen() { learnNext = true; }

    /** True when the look taught another drive (to be kept). */
    bool learn (const FolderWatch::Look& look);

    /** The folder is not there and would be made on another drive than the
        one it was on. */
    bool isMissing (const FolderWatch::Look& look) const;

    const juce::File& getDrive() const noexcept { return drive; }

private:
    juce::File drive;
    bool learnNext = false;

    JUCE_LEAK_DETECTOR (DriveMemory)
};
