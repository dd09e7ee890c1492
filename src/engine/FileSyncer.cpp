// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSyncer.h"

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <unistd.h>

// The thread starts at once. lastSyncMs starts now, so the first periodic sync comes one interval
// after construction.
FileSyncer::FileSyncer() : juce::Thread ("FileSyncer"), lastSyncMs (juce::Time::getMillisecondCounter())
{
    startThread();
}

FileSyncer::~FileSyncer()
{
    // The thread's last pass runs the closing jobs that are left. Whatever is still listed
    // afterwards is a file never closed, and its duplicate descriptor is closed here.
    signalThreadShouldExit();
    notify();
    stopThread (-1); // its last pass runs the jobs that are left

    for (const auto& file : files)
        ::close (file->fd);
}

std::shared_ptr<FileSyncer::SyncedFile> FileSyncer::add (int fd, const juce::File& folder)
{
    auto file = std::make_shared<SyncedFile>();
    // The syncer works on its own close-on-exec duplicate of the descriptor, so it can go on
    // syncing after the writer closes its copy.
    file->fd = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    file->folder = folder;

    {
        const juce::ScopedLock hold (lock);
        files.push_back (file);
    }

    notify();
    return file;
}

void FileSyncer::close (const std::shared_ptr<SyncedFile>& file, std::function<void()> lastJob)
{
    {
        const juce::ScopedLock hold (lock);
        // idle is reset under the lock, so a finishAll that follows waits until this file's last
        // job has run.
        file->closed = true;
        file->closing = std::move (lastJob);
        idle.reset();
    }

    notify();
}

void FileSyncer::finishAll()
{
    notify();
    // This waits until a pass of the thread has found no closed file left in the list.
    idle.wait (-1);
}

//==============================================================================
void FileSyncer::run()
{
    for (bool last = false; ! last;)
    {
        // The stop request is read before the pass, so after a stop the thread still makes one
        // full pass over what is queued.
        last = threadShouldExit();
        bool due = false;
        std::vector<std::shared_ptr<SyncedFile>> closedOnes;
        const auto openOnes = takeOver (due, closedOnes);

        if (due)
        {
            for (const auto& file : openOnes)
                sync (*file);

            lastSyncMs = juce::Time::getMillisecondCounter();
        }

        // The closing job runs on this thread before the descriptor is closed, so it can still use
        // the file.
        for (const auto& file : closedOnes)
        {
            if (file->closing != nullptr)
                file->closing();

            ::close (file->fd);
        }

        {
            const juce::ScopedLock hold (lock);

            if (std::none_of (files.begin(), files.end(), [] (const auto& f)
                              { return f->closed; }))
                idle.signal();
        }

        if (! last)
            wait (juce::jmax (1, syncIntervalMs - (int) (juce::Time::getMillisecondCounter() - lastSyncMs)));
    }
}

// Takes the closed files out of the list and returns the open ones when
// their sync is due; the fresh files' headers and folders are forced to the
// disk first, closed ones included.
std::vector<std::shared_ptr<FileSyncer::SyncedFile>> FileSyncer::takeOver (bool& due, std::vector<std::shared_ptr<SyncedFile>>& closedOnes)
{
    std::vector<std::shared_ptr<SyncedFile>> fresh, open;

    {
        const juce::ScopedLock hold (lock);

        for (auto& file : files)
        {
            // The fresh flag is cleared under the lock, so each file's first sync, and its
            // folder's, happens once.
            if (file->fresh)
                fresh.push_back (file);

            file->fresh = false;
            (file->closed ? closedOnes : open).push_back (file);
        }

        files = open;
    }

    // This runs outside the lock, so add and close never wait on a slow fsync.
    syncFresh (fresh);
    due = juce::Time::getMillisecondCounter() - lastSyncMs >= (juce::uint32) syncIntervalMs;
    return due ? open : std::vector<std::shared_ptr<SyncedFile>> {};
}

void FileSyncer::syncFresh (const std::vector<std::shared_ptr<SyncedFile>>& fresh)
{
    std::set<juce::String> folders;

    for (const auto& file : fresh)
    {
        sync (*file);
        folders.insert (file->folder.getFullPathName());
    }

    // Syncing the folder makes a new file's directory entry durable. The set means each folder is
    // synced once per pass.
    for (const auto& folder : folders)
    {
        const int fd = ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }
}

void FileSyncer::sync (SyncedFile& file)
{
    // A failed fdatasync only raises the flag. The file stays listed and is tried again at the
    // next due sync.
    if (::fdatasync (file.fd) != 0)
        file.failed.store (true, std::memory_order_relaxed);
}
