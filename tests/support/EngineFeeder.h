// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSignal.h"
#include "engine/RecorderEngine.h"

#include <functional>

/** Plays the device for an engine: calls its audio callback with blocks of the
    test signal (or of any generator) on the calling thread. By default it waits
    while a ring lacks room for the next block, as a disk that keeps up would
    make sure; `dropWhenFull` lets blocks be dropped instead. */
class EngineFeeder final
{
public:
    using Generator = std::function<float (int channel, juce::int64 frame)>;

    EngineFeeder (RecorderEngine& engine, int numChannels, int blockSize, Generator generator = TestSignal::sample);

    /** Feeds `frames` frames (rounded up to whole blocks). */
    void feed (juce::int64 frames, bool dropWhenFull = false);

    juce::int64 framesFed() const noexcept { return frame; }

private:
    bool roomForNextBlock() const;

    RecorderEngine& engine;
    int blockSize;
    Generator generator;
    juce::AudioBuffer<float> block;
    juce::int64 frame = 0;
};
