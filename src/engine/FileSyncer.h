// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Forces one destination's files to the disk, on a thread of its own, so that
    a slow sync (a hard disk, a USB stick, an SD card) never holds back the
    disk thread's writes and its rings keep draining.

    In this order: a new file's header (its data, as far as written) is forced
    to the disk at once, then its folder, so that a power cut from the first
    moment leaves the file with a valid header under its name. From then on
    every open file is forced to the disk every `syncIntervalMs` (longer only
    when the disk takes longer for all of them). A closed file gets a last job,
    done here too: appending the chunks that follow its data, which forces them
    to the disk before and after its size counts them.

    The files are watched through descriptors of their own (duplicates), so
    that the writer may close a file at any moment. A sync the disk refuses
    is reported through the file's `failed` flag, which the writer reads.

    Threads: add(), close() and finishAll() on the disk thread (the writer),
    which holds `lock` only to hand over an entry; everything else on the
    "FileSyncer" thread, which holds it only to take them over.
*/
class FileSyncer final : private juce::Thread
{
public:
    static constexpr int syncIntervalMs = 2000; // a power cut leaves the files this far behind

    /** One file being watched. `failed` is written by the syncer (relaxed: a
        flag with no data behind it) and read by the writer. */
    struct SyncedFile
    {
        int fd = -1; // a duplicate, owned by the syncer
        juce::File folder;
        bool fresh = true; // its header and folder are not forced to the disk yet
        bool closed = false;
        std::function<void()> closing; // the last job, after the close
        std::atomic<bool> failed { false };
    };

    FileSyncer();

    /** Runs the jobs that are left and ends the thread. */
    ~FileSyncer() override;

    /** Watches the open file `fd` in `folder`, from now on. */
    std::shared_ptr<SyncedFile> add (int fd, const juce::File& folder);

    /** The writer closed the file: `lastJob` runs here next. */
    void close (const std::shared_ptr<SyncedFile>& file, std::function<void()> lastJob);

    /** Blocks until every closed file's last job is done. */
    void finishAll();

private:
    void run() override;
    std::vector<std::shared_ptr<SyncedFile>> takeOver (bool& due, std::vector<std::shared_ptr<SyncedFile>>& closedOnes);
    void syncFresh (const std::vector<std::shared_ptr<SyncedFile>>& files);
    static void sync (SyncedFile& file);

    juce::CriticalSection lock;
    std::vector<std::shared_ptr<SyncedFile>> files; // guarded by `lock`
    juce::uint32 lastSyncMs; // syncer thread only
    juce::WaitableEvent idle { true }; // set when no closed file's job is waiting

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileSyncer)
};
