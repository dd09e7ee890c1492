// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderWatch.h"
#include "FolderIdentity.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
template <typename Condition>
bool pollUntil (Condition&& condition, int timeoutMs)
{
    for (int waited = 0; ! condition(); waited += FolderWatch::waitStepMs)
    {
        if (waited >= timeoutMs)
            return false;

        juce::Thread::sleep (FolderWatch::waitStepMs);
    }

    return true;
}
} // namespace

/** What the watch and its thread share. `folder`, `generation` and `drive`
    under `lock`; the figures are written by the thread and read anywhere
    (sequentially consistent: the look's figures before `lookedGeneration`). */
struct FolderWatch::Shared
{
    std::mutex lock;
    std::condition_variable wake;
    juce::File folder;
    juce::File drive; // of the last look that came back
    juce::uint64 generation = 0; // counts the folders set
    juce::uint64 requests = 0; // counts the looks asked for at once
    bool ended = false;

    std::atomic<juce::uint32> busySinceMs { 0 }; // a look in progress since then; 0: none
    std::atomic<bool> exists { false };
    std::atomic<juce::int64> freeBytes { 0 };
    std::atomic<juce::uint64> lookedGeneration { 0 }; // the folder the last look that came back was of
    std::atomic<juce::uint64> looksDone { 0 }; // counts the looks that came back

    void run();
};

void FolderWatch::Shared::run()
{
    std::unique_lock<std::mutex> held (lock);

    while (! ended)
    {
        const auto target = folder;
        const auto lookingAt = generation;
        const auto asked = requests;
        held.unlock();

        if (target != juce::File())
        {
            busySinceMs.store (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
            // A folder not made yet has the room of the drive it will be made on.
            const bool there = target.isDirectory();
            const auto mountedAt = FolderIdentity::driveOf (target);
            const auto free = there ? target.getBytesFreeOnVolume() : (mountedAt != juce::File() ? mountedAt.getBytesFreeOnVolume() : 0);
            exists.store (there);
            freeBytes.store (free);
            busySinceMs.store (0);
            const std::lock_guard<std::mutex> setting (lock);
            drive = mountedAt;
        }

        lookedGeneration.store (lookingAt);
        looksDone.fetch_add (1);
        held.lock();
        wake.wait_for (held, std::chrono::milliseconds (lookEveryMs), [&]
                       { return ended || generation != lookingAt || requests != asked; });
    }
}

FolderWatch::FolderWatch() : shared (std::make_shared<Shared>())
{
    std::thread ([state = shared]
                 { state->run(); })
        .detach();
}

FolderWatch::~FolderWatch()
{
    {
        const std::lock_guard<std::mutex> held (shared->lock);
        shared->ended = true;
    }

    shared->wake.notify_all();
}

void FolderWatch::watch (const juce::File& folder)
{
    {
        const std::lock_guard<std::mutex> held (shared->lock);

        if (folder == shared->folder)
            return;

        shared->folder = folder;
        ++shared->generation;
    }

    shared->wake.notify_all();
}

// The generation of the look first: the drive read after it is of that look
// or of a later one of the same folder.
FolderWatch::Look FolderWatch::lastLook() const
{
    const auto busySince = shared->busySinceMs.load();
    const auto looked = shared->lookedGeneration.load();
    Look look;

    {
        const std::lock_guard<std::mutex> held (shared->lock);
        look.looked = looked == shared->generation;
        look.drive = look.looked ? shared->drive : juce::File();
    }

    look.answering = busySince == 0 || juce::Time::getMillisecondCounter() - busySince < notAnsweringMs;
    look.exists = look.looked && shared->exists.load();
    look.freeBytes = look.looked ? shared->freeBytes.load() : 0;
    return look;
}

// A look under way when asked counts too: it comes back after the question.
bool FolderWatch::answersWithin (int timeoutMs) const
{
    const auto before = shared->looksDone.load();

    {
        const std::lock_guard<std::mutex> held (shared->lock);
        ++shared->requests;
    }

    shared->wake.notify_all();
    return pollUntil ([this, before]
                      { return shared->looksDone.load() != before; },
                      timeoutMs);
}

bool FolderWatch::waitForLook (int timeoutMs) const
{
    return pollUntil ([this]
                      { return lastLook().looked; },
                      timeoutMs);
}
