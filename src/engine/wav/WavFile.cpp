// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavFile.h"
#include "engine/RecordingFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

WavFile::WavFile (const juce::File& target, double sampleRate, const juce::StringPairArray& metadata)
    : header (sampleRate, metadata)
{
    if (! header.isValid())
        return;

    const auto path = target.getFullPathName();
    fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    // On a full disk the header cannot be written: the file made here is
    // removed again rather than left empty.
    if (fd >= 0 && ! writeHeader())
    {
        ::close (fd);
        fd = -1;
        ::unlink (path.toRawUTF8());
    }
}

WavFile::~WavFile()
{
    if (fd < 0)
        return;

    writeHeader();
    ::close (fd);
}

juce::int64 WavFile::dataEnd() const noexcept
{
    return header.getSize() + numSamples * RecordingFormat::bytesPerSample;
}

bool WavFile::writeAt (int fd, juce::int64 offset, const void* data, size_t numBytes)
{
    for (auto* bytes = static_cast<const char*> (data); numBytes > 0;)
    {
        const auto written = ::pwrite (fd, bytes, numBytes, (off_t) offset);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        numBytes -= (size_t) written;
        offset += written;
    }

    return true;
}

bool WavFile::append (const char* bytes, int count)
{
    if (! openedOk())
        return false;

    if (! writeAt (fd, dataEnd(), bytes, (size_t) count * RecordingFormat::bytesPerSample))
    {
        // The file ends with its last counted sample, as its header says.
        [[maybe_unused]] const auto cut = ::ftruncate (fd, (off_t) dataEnd());
        return false;
    }

    numSamples += count;

    if (dataEnd() - writtenBack >= writeBackBytes)
    {
        ::sync_file_range (fd, (off_t) writtenBack, (off_t) (dataEnd() - writtenBack), SYNC_FILE_RANGE_WRITE);
        writtenBack = dataEnd();
    }

    return true;
}

bool WavFile::reserve (int count)
{
    if (! openedOk())
        return false;

    if (::posix_fallocate (fd, (off_t) dataEnd(), (off_t) count * RecordingFormat::bytesPerSample) != 0)
    {
        [[maybe_unused]] const auto cut = ::ftruncate (fd, (off_t) dataEnd()); // what a refused reservation took
        return false;
    }

    numSamples += count;
    writtenBack = dataEnd(); // nothing of it is waiting to be written
    return true;
}

bool WavFile::writeReserved (juce::int64 first, const char* bytes, int count)
{
    jassert (first + count <= numSamples);
    return openedOk() && writeAt (fd, header.getSize() + first * RecordingFormat::bytesPerSample, bytes, (size_t) count * RecordingFormat::bytesPerSample);
}

// The pad byte as JUCE's writer writes it; the header, which overwrites bytes
// already on the disk, even when a full disk refuses the pad.
bool WavFile::writeHeader()
{
    const char pad = 0;
    const bool padded = (numSamples * RecordingFormat::bytesPerSample) % 2 == 0 || writeAt (fd, dataEnd(), &pad, 1);
    const auto bytes = header.forSamples (numSamples);
    return writeAt (fd, 0, bytes.getData(), bytes.getSize()) && padded;
}
