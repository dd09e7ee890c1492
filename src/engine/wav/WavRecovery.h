// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Mends the header of a wave file that was never closed (the process was
    killed, the power went): its header, refreshed while it was written, counts
    fewer samples than the file holds. The header is brought up to every
    complete sample in the file; nothing is cut off, and a file whose header
    already counts everything, or that has chunks after its data (one this
    program closed), is not touched. RIFF and RF64 files; a RIFF file is
    brought up to at most what RIFF can count.

    A pure function of the file, on any thread; the file must not be open for
    writing meanwhile.
*/
namespace WavRecovery
{
struct Result
{
    bool isWave = false;
    juce::int64 samplesAdded = 0; // 0: nothing changed
    double sampleRate = 0.0;
};

Result recover (const juce::File& file);
} // namespace WavRecovery
