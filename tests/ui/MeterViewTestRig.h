// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/RecorderSession.h"
#include "support/FakeAudioDevice.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

/** A session whose engine runs on a fake device; the tests set its meters and
    waveforms by feeding blocks, as the audio thread would. */
struct MeterViewTestRig
{
    explicit MeterViewTestRig (int tracks) : device (48000.0, 512, tracks), channels (tracks)
    {
        engine.audioDeviceAboutToStart (&device);
        engine.loadProject (ProjectDef::makeDefault (tracks));
    }

    /** One 512-sample block per value, the same on every channel: each makes
        one waveform column (min(0, v), max(0, v)) and sets the peak to |v|. */
    void feedColumns (const std::vector<float>& values)
    {
        juce::AudioBuffer<float> block (channels, 512);

        for (const float v : values)
        {
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), v, 512);

            engine.audioDeviceIOCallbackWithContext (block.getArrayOfReadPointers(), channels, nullptr, 0, 512, {});
        }
    }

    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    RecorderEngine& engine = session.getEngine();
    FakeAudioDevice device;
    int channels;
};

inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
