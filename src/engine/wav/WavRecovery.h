// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Mends a wave file this program wrote (its bext originator says so) and
    that was never closed (the process was killed, the power went): its header,
    refreshed while it was written, counts fewer samples than the file holds.
    The header is brought up to every complete sample in the file; nothing is
    cut off. RIFF and RF64 files; a RIFF file is brought up to at most what
    RIFF can count.

    Bytes after the counted data that begin with a known chunk ID are never
    taken for samples: the file was closed and its chunks (iXML, cue points)
    were being appended. When they are whole up to the end of the file and the
    RIFF size does not count them yet (a power cut between the two), the size
    comes to count them; a cut chunk stays uncounted. Another program's file,
    or one whose header counts everything, is not touched.

    A pure function of the file, on any thread; the file must not be open for
    writing meanwhile.
*/
namespace WavRecovery
{
struct Result
{
    bool isWave = false;
    juce::int64 samplesAdded = 0;
    bool chunksCounted = false; // a closed file's chunks came to be counted
    double sampleRate = 0.0;
};

Result recover (const juce::File& file);
} // namespace WavRecovery
