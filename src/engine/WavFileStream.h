// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The stream a track's WAV writer writes to: sample data goes straight to the
    file, one checked system call per piece however short, so that a write the
    disk refuses (a full disk) fails at once and the writer never counts samples
    that are not in the file; everything else (the header and its rewrites,
    many small pieces) is gathered in memory and written at the next seek or
    flush.

    Owned by its writer; the disk thread alone uses it. Its owner marks the
    sample data with setWritingSamples around the writer's write().
*/
class WavFileStream final : public juce::OutputStream
{
public:
    explicit WavFileStream (const juce::File& file);

    /** Writes what is gathered: the writer's last header comes just before. */
    ~WavFileStream() override;

    bool openedOk() const noexcept { return file.openedOk(); }

    void setWritingSamples (bool samples) noexcept { writingSamples = samples; }

    void flush() override;
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

private:
    bool writePending();

    juce::FileOutputStream file; // without a buffer of its own
    juce::MemoryBlock pending;
    bool writingSamples = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavFileStream)
};
