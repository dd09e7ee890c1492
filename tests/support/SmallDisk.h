// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestFiles.h"

/** A small tmpfs mounted for a test (needs root), unmounted afterwards. It takes
    memory only for what is written, so its size sets the free space a
    recorder sees. */
class SmallDisk final
{
public:
    /** `size` as mount takes it: "3m", "1g". */
    explicit SmallDisk (const char* size);
    ~SmallDisk();

    juce::File get() const { return folder.get().getChildFile ("disk"); }

    bool mounted = false;

private:
    TempFolder folder;

    JUCE_DECLARE_NON_COPYABLE (SmallDisk)
};
