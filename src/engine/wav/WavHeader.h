// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The header JUCE's WAV writer gives a mono 24-bit file with a take's
    metadata (format, bext), for any number of samples, so that the samples
    can reach the file without passing through the writer (which would convert
    each one again) while the header stays the writer's byte for byte.

    The writer makes the header for no samples once; only the sizes depend on
    the count: the RIFF and data sizes below 4 GiB of data, and from there the
    RF64 form the writer switches to (the same length: its padding chunk
    becomes the 64-bit sizes, its format the extensible one).

    Made on the disk thread when a file is opened; immutable afterwards, so any
    thread may read it.
*/
class WavHeader final
{
public:
    /** The writer's header at `sampleRate` with `metadata` (its "bwav ..."
        keys); empty when the writer cannot make one. */
    WavHeader (double sampleRate, const juce::StringPairArray& metadata);

    bool isValid() const noexcept { return ! empty.isEmpty(); }

    /** Where the sample data begins. */
    juce::int64 getSize() const noexcept { return (juce::int64) empty.getSize(); }

    /** The header of a file holding `numSamples` samples. */
    juce::MemoryBlock forSamples (juce::int64 numSamples) const;

private:
    juce::MemoryBlock rf64 (juce::uint64 dataBytes, juce::uint64 riffSize) const;

    juce::MemoryBlock empty;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavHeader)
};
