// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFeeder.h"

EngineFeeder::EngineFeeder (RecorderEngine& e, int numChannels, int size, Generator g)
    : engine (e), blockSize (size), generator (std::move (g)), block (numChannels, size)
{
}

// A ring counts as full when its free space (the unfilled fraction times maxFill) is less than
// blockSize + 1 samples. Only armed tracks are checked, so rings of unarmed tracks never hold the
// feeder back.
bool EngineFeeder::roomForNextBlock() const
{
    for (int i = 0; i < engine.trackCount(); ++i)
        if (engine.isArmed (i) && (1.0f - engine.ringFillRatio (i)) * (float) TrackRingBuffer::maxFill < (float) blockSize + 1.0f)
            return false;

    return true;
}

void EngineFeeder::feed (juce::int64 frames, bool dropWhenFull)
{
    // done advances by whole blocks, so a count that is not a multiple is rounded up: 1000 frames
    // in 512-frame blocks feeds 1024.
    for (juce::int64 done = 0; done < frames; done += blockSize)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int j = 0; j < blockSize; ++j)
                block.setSample (c, j, generator (c, frame + j));

        // The wait ends once the engine stops recording, so a stop cannot leave the feeder
        // sleeping here.
        while (! dropWhenFull && engine.isRecording() && ! roomForNextBlock())
            juce::Thread::sleep (1);

        engine.audioDeviceIOCallbackWithContext (block.getArrayOfReadPointers(), block.getNumChannels(), nullptr, 0, blockSize, {});
        // frame carries on across calls, so each feed continues the signal where the last one
        // ended.
        frame += blockSize;
    }
}
