// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpawnedProgram.h"
#include "TestFiles.h"

#include <memory>

/** A folder on a file system of its own (molvane_hang_fs, FUSE; needs root)
    that can stop answering, as a network share or a stalled drive does:
    after hang() every call on it waits until answer(). With `nameMax`, its
    names are limited to that many bytes. Unmounted afterwards. */
class HangingDisk final
{
public:
    explicit HangingDisk (int nameMax = 0);
    ~HangingDisk();

    juce::File get() const { return folder.get().getChildFile ("mounted"); }

    bool mounted = false;

    void hang();
    void answer();

private:
    TempFolder folder;
    std::unique_ptr<SpawnedProgram> server;

    JUCE_DECLARE_NON_COPYABLE (HangingDisk)
};
