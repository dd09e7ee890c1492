// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WavHeader.h"

#include <juce_core/juce_core.h>

/** A track's WAV file being written: JUCE's header (WavHeader), then the
    samples, already packed as the file holds them, on a file descriptor of
    its own.

    Every piece of samples, however short, goes to the file in one checked
    system call and is counted only when the disk took it all, so that a write
    the disk refuses (a full disk) fails at once and the header never counts
    samples that are not in the file; what a refused write left behind is cut
    off again. The header is rewritten in place (the data does not move).
    Every 128 KiB of samples the disk is asked to start writing them
    (sync_file_range, which does not wait), so that it works while this thread
    goes on instead of all at once at the next sync; nothing here waits for
    the disk. Forcing the file to the disk is left to a FileSyncer, through
    descriptor().

    Disk thread only.
*/
class WavFile final
{
public:
    /** Makes the file, which must not exist yet, with the header for no
        samples; see openedOk(). A file it made but could not write the
        header to is removed again. */
    WavFile (const juce::File& file, double sampleRate, const juce::StringPairArray& metadata);

    /** Writes the header for what the file holds and closes it. */
    ~WavFile();

    /** The file is made and its header written. */
    bool openedOk() const noexcept { return fd >= 0; }

    /** Appends `numSamples` samples of `bytes` (RecordingFormat::bytesPerSample each). */
    bool append (const char* bytes, int numSamples);

    /** Makes room for the next `numSamples` samples, which writeReserved() writes
        later: the disk sets the space aside at once (a full disk refuses it
        here, not then), and the header counts them from now on, as zeros
        until they are written. */
    bool reserve (int numSamples);

    /** Writes `numSamples` samples of `bytes` from sample `first` of the file
        into room reserve() made. */
    bool writeReserved (juce::int64 first, const char* bytes, int numSamples);

    juce::int64 getNumSamples() const noexcept { return numSamples; }

    /** The bytes before the samples. */
    juce::int64 headerBytes() const noexcept { return header.getSize(); }

    /** Rewrites the header for what the file holds (and the pad byte after an
        odd number of data bytes, which the next samples overwrite). */
    bool writeHeader();

    /** The open file's descriptor, for the FileSyncer (which duplicates it). */
    int descriptor() const noexcept { return fd; }

    /** Writes all of `data` at `offset` of the open file `fd`, going on after
        a partial write or an interrupted call; false when the disk refuses. */
    static bool writeAt (int fd, juce::int64 offset, const void* data, size_t numBytes);

private:
    juce::int64 dataEnd() const noexcept;

    static constexpr juce::int64 writeBackBytes = 128 * 1024;

    const WavHeader header;
    int fd = -1;
    juce::int64 writtenBack = 0; // the disk was asked to write the file up to here
    juce::int64 numSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavFile)
};
