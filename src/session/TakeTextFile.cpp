// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeTextFile.h"

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<int> copiesRunning { 0 }; // copies' threads not ended yet: each adds itself before it starts, removes itself last
} // namespace

/** One folder's copy, shared by the file and the copy's thread. `pending` and
    `ended` under `lock`. */
struct TakeTextFile::Copy
{
    std::string path, folder;
    std::mutex lock;
    std::condition_variable wake;
    std::string pending; // whole lines not written yet
    bool ended = false;

    void run();
    int make() const;
    static bool writeAll (int fd, const std::string& text);
};

// In this order: the file is made and forced to the disk with its folder's
// entry; then each batch of lines is written whole and forced to the disk,
// or cut off again and kept for the next try.
void TakeTextFile::Copy::run()
{
    int fd = -1;
    std::unique_lock<std::mutex> held (lock);

    for (;;)
    {
        wake.wait (held, [this]
                   { return ended || ! pending.empty(); });

        if (pending.empty() && ended)
            break;

        const auto batch = pending;
        held.unlock();

        if (fd < 0)
            fd = make();

        const auto length = fd >= 0 ? ::lseek (fd, 0, SEEK_END) : -1;
        const bool written = length >= 0 && writeAll (fd, batch) && ::fdatasync (fd) == 0;

        if (fd >= 0 && ! written && length >= 0)
            [[maybe_unused]]
            const auto cut = ::ftruncate (fd, length);

        held.lock();

        if (written)
            pending.erase (0, batch.size());
        else
            wake.wait_for (held, std::chrono::milliseconds (retryMs));
    }

    if (fd >= 0)
        ::close (fd);

    held.unlock();
    copiesRunning.fetch_sub (1);
}

int TakeTextFile::Copy::make() const
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    if (fd < 0)
        return -1;

    ::fdatasync (fd);

    if (const int dir = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync (dir);
        ::close (dir);
    }

    return fd;
}

bool TakeTextFile::Copy::writeAll (int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();)
    {
        const auto n = ::write (fd, text.data() + done, text.size() - done);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        done += (size_t) n;
    }

    return true;
}

//==============================================================================
bool TakeTextFile::create (const juce::Array<juce::File>& folders, const juce::String& name)
{
    finish();

    for (const auto& folder : folders)
    {
        auto copy = std::make_shared<Copy>();
        copy->path = folder.getChildFile (name).getFullPathName().toStdString();
        copy->folder = folder.getFullPathName().toStdString();
        copiesRunning.fetch_add (1);
        std::thread ([copy]
                     { copy->run(); })
            .detach();
        copies.push_back (std::move (copy));
    }

    return isOpen();
}

void TakeTextFile::addText (const juce::String& text)
{
    const auto bytes = text.toStdString();

    for (auto& copy : copies)
    {
        {
            const std::lock_guard<std::mutex> held (copy->lock);
            copy->pending += bytes;
        }

        copy->wake.notify_one();
    }
}

bool TakeTextFile::waitForAllCopies (int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (copiesRunning.load() > 0)
    {
        if ((juce::int32) (juce::Time::getMillisecondCounter() - until) >= 0)
            return false;

        juce::Thread::sleep (waitStepMs);
    }

    return true;
}

void TakeTextFile::finish()
{
    for (auto& copy : copies)
    {
        {
            const std::lock_guard<std::mutex> held (copy->lock);
            copy->ended = true;
        }

        copy->wake.notify_one();
    }

    copies.clear();
}
