// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RecorderEngine.h"

/** An engine registered with JUCE's JACK device on the running server (chosen by
    JACK_DEFAULT_SERVER), and our feeder client playing the test signal into it.
    Message thread only. */
class JackRig final
{
public:
    JackRig();
    ~JackRig();

    /** Opens the JACK device "system" with up to 128 inputs; the error, or empty. */
    juce::String open();

    /** Starts the feeder on `channels` channels, connected to the inputs of the
        same numbers but the `skipped` ones ("2,5"), and waits until its signal
        has reached the engine's slot 0. */
    bool startFeeder (const juce::String& feederPath, int channels, const juce::String& skipped = {});

    juce::AudioDeviceManager deviceManager;
    RecorderEngine engine;

private:
    std::unique_ptr<juce::ChildProcess> feeder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackRig)
};
