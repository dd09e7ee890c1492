// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HangingDisk.h"

#include <climits>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>

namespace
{
// A folder is a mount point when its device differs from its parent's; the result is false if
// either stat fails.
bool isMountPoint (const juce::File& folder)
{
    struct stat inside
    {
    }, parent {};
    return ::stat (folder.getFullPathName().toRawUTF8(), &inside) == 0 && ::stat (folder.getParentDirectory().getFullPathName().toRawUTF8(), &parent) == 0
           && inside.st_dev != parent.st_dev;
}
} // namespace

HangingDisk::HangingDisk (int nameMax)
{
    const auto backing = folder.get().getChildFile ("backing");
    backing.createDirectory();
    get().createDirectory();

    // Without read and write access to /dev/fuse no server starts: mounted stays false, get() is a
    // plain folder, and hang() and answer() do nothing.
    if (::access ("/dev/fuse", R_OK | W_OK) != 0)
        return;

    // A nameMax of 0 or less passes NAME_MAX, so the server's limit is then the usual one.
    server = std::make_unique<SpawnedProgram> (juce::StringArray { "env", "MOLVANE_HANG_FS_NAME_MAX=" + juce::String (nameMax > 0 ? nameMax : NAME_MAX), MOLVANE_HANG_FS, backing.getFullPathName(), get().getFullPathName() });

    // Polls every 10 ms for up to about 5 seconds until the mount appears.
    for (int waited = 0; waited < 5000 && ! mounted; waited += 10)
    {
        juce::Thread::sleep (10);
        mounted = isMountPoint (get());
    }
}

HangingDisk::~HangingDisk()
{
    // Releases any waiting calls before unmounting.
    answer();

    // MNT_DETACH detaches the mount even while files on it are still open.
    if (mounted)
        ::umount2 (get().getFullPathName().toRawUTF8(), MNT_DETACH);

    server.reset();
}

void HangingDisk::hang()
{
    if (server != nullptr)
        server->signal (SIGUSR1);
}

void HangingDisk::answer()
{
    if (server != nullptr)
        server->signal (SIGUSR2);
}
