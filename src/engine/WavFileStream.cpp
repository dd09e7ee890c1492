// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavFileStream.h"

WavFileStream::WavFileStream (const juce::File& target) : file (target, 0) {}

WavFileStream::~WavFileStream()
{
    writePending();
}

bool WavFileStream::writePending()
{
    if (pending.isEmpty())
        return true;

    const bool ok = file.write (pending.getData(), pending.getSize());
    pending.reset();
    return ok;
}

void WavFileStream::flush()
{
    writePending();
    file.flush();
}

bool WavFileStream::setPosition (juce::int64 position)
{
    return writePending() && file.setPosition (position);
}

juce::int64 WavFileStream::getPosition()
{
    return file.getPosition() + (juce::int64) pending.getSize();
}

bool WavFileStream::write (const void* data, size_t numBytes)
{
    if (! writingSamples)
    {
        pending.append (data, numBytes);
        return true;
    }

    return writePending() && file.write (data, numBytes);
}
