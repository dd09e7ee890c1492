// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Chunks added to a wave file after its writer has closed it: what is only
    known at the end of a file (its markers) goes after the data chunk, which
    RIFF allows, so the audio never moves.

    Pure functions, on whichever thread writes the file (the disk thread).
*/
struct WaveChunks
{
    /** A chunk: its four-character ID, its size and body, a pad byte after an odd body. */
    static juce::MemoryBlock make (const char* id, const juce::MemoryBlock& body);

    /** Appends `chunks` (made by make()) to a closed RIFF or RF64 wave file and
        brings its RIFF size up to the new length. A file whose RIFF size does not
        match its length (one this program did not close) is left alone; a
        failed write (a full disk) is cut off again, so the file stays as it
        was. True when the chunks are in the file. */
    static bool appendToClosedFile (const juce::File& file, const juce::MemoryBlock& chunks);
};
