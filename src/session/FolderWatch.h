// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Looks at one folder (the output folder, the mirror) every lookEveryMs on a
    thread of its own: whether it is there, the drive it is (or would be made)
    on and the free space of its volume.
    The message thread reads the last look and never waits on the folder's
    file system, which may stop answering (a network share, a stalled drive):
    a look that has not come back within notAnsweringMs says so.

    The thread is detached and holds the state it shares with this object, so
    that destroying the watch never waits for a look that does not return.

    Threads: watch() and the destructor on the message thread; lastLook() on
    any thread (atomics; the folder is handed over under a lock).
*/
class FolderWatch final
{
public:
    static constexpr int lookEveryMs = 500;
    static constexpr juce::uint32 notAnsweringMs = 2000;
    static constexpr int waitStepMs = 5;

    struct Look
    {
        bool answering = true; // no look has been waiting notAnsweringMs
        bool exists = false;
        juce::int64 freeBytes = 0; // of the last look that came back: of the drive the folder is (or would be made) on
        bool looked = false; // a look has come back since the folder was set
        juce::File drive; // where the folder's file system is mounted (FolderIdentity::driveOf)
    };

    FolderWatch();
    ~FolderWatch();

    /** From now on, `folder` (none: nothing to look at); looks at once. */
    void watch (const juce::File& folder);

    Look lastLook() const;

    /** Blocks until a look at the folder now set has come back, at most
        `timeoutMs`; false if none has. */
    bool waitForLook (int timeoutMs) const;

    /** Asks for a look at once and blocks until one comes back, at most
        `timeoutMs`: false when the folder's file system does not answer now
        (before the next look would find it out). */
    bool answersWithin (int timeoutMs) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderWatch)
};
