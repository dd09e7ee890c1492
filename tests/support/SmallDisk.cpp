// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallDisk.h"

#include <sys/mount.h>

SmallDisk::SmallDisk (const char* size)
{
    get().createDirectory();
    // Without root the mount fails and `mounted` stays false, so the destructor leaves the plain
    // folder alone.
    mounted = ::mount ("tmpfs", get().getFullPathName().toRawUTF8(), "tmpfs", 0, (juce::String ("size=") + size).toRawUTF8()) == 0;
}

SmallDisk::~SmallDisk()
{
    // Only a tmpfs this object mounted is unmounted.
    if (mounted)
        ::umount (get().getFullPathName().toRawUTF8());
}
