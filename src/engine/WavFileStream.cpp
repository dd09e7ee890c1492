// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavFileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// O_EXCL makes the open fail if the file already exists; fd stays -1, and write and sync then
// return false.
WavFileStream::WavFileStream (const juce::File& target)
    : fd (::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
{
}

WavFileStream::~WavFileStream()
{
    if (fd < 0)
        return;

    // The gathered header bytes reach the file before the descriptor closes; a failure there goes
    // unreported.
    writePending();
    ::close (fd);
}

bool WavFileStream::sync()
{
    return fd >= 0 && ::fdatasync (fd) == 0;
}

bool WavFileStream::writeAll (const void* data, size_t numBytes)
{
    for (auto* bytes = static_cast<const char*> (data); numBytes > 0;)
    {
        const auto written = ::write (fd, bytes, numBytes);

        // A write interrupted by a signal is retried. Zero or an error ends the loop with false,
        // and position has advanced only by the bytes that landed.
        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return true;
}

bool WavFileStream::writePending()
{
    if (pending.isEmpty())
        return true;

    const bool ok = writeAll (pending.getData(), pending.getSize());
    // Pending bytes are dropped even on failure, so they are never written twice.
    pending.reset();
    return ok;
}

void WavFileStream::flush()
{
    writePending();
}

bool WavFileStream::setPosition (juce::int64 newPosition)
{
    // Gathered bytes go out at the old position before the seek moves it.
    if (! writePending() || ::lseek (fd, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return false;

    position = newPosition;
    return true;
}

bool WavFileStream::write (const void* data, size_t numBytes)
{
    if (fd < 0)
        return false;

    if (! writingSamples)
    {
        pending.append (data, numBytes);
        return true;
    }

    // Gathered bytes go first, so the file's order matches the order of the calls.
    return writePending() && writeAll (data, numBytes);
}
