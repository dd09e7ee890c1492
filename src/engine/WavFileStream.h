// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The stream a track's WAV writer writes to, on a file descriptor of its own.

    Sample data goes straight to the file, one checked system call per piece
    however short, so that a write the disk refuses (a full disk) fails at
    once and the writer never counts samples that are not in the file;
    everything else (the header and its rewrites, many small pieces) is
    gathered in memory and written at the next seek, flush or close. Nothing
    here waits for the disk but sync(), which forces data and header to it
    (fdatasync), when its owner chooses. (A closed file is forced to the disk
    with the chunks that follow its data: WaveChunks::appendToClosedFile.)

    Owned by its writer; the disk thread alone uses it. Its owner marks the
    sample data with setWritingSamples around the writer's write().
*/
class WavFileStream final : public juce::OutputStream
{
public:
    /** Makes the file, which must not exist yet. */
    explicit WavFileStream (const juce::File& file);

    /** Writes what is gathered (the writer's last header comes just before)
        and closes. */
    ~WavFileStream() override;

    bool openedOk() const noexcept { return fd >= 0; }

    void setWritingSamples (bool samples) noexcept { writingSamples = samples; }

    /** Forces what was written to the disk; false if the disk says it failed. */
    bool sync();

    void flush() override;
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override { return position + (juce::int64) pending.getSize(); }
    bool write (const void* data, size_t numBytes) override;

private:
    bool writePending();
    bool writeAll (const void* data, size_t numBytes);

    int fd = -1;
    juce::int64 position = 0; // of the descriptor
    juce::MemoryBlock pending;
    bool writingSamples = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavFileStream)
};
