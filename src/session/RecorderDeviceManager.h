// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The device manager with the recorder's own JACK client first among the
    device types (in place of JUCE's JACK device, which stops and starts at
    every patch), so that a running JACK server (or PipeWire's) is opened
    before a desktop's sound card; JUCE's other types follow. Message thread.
*/
class RecorderDeviceManager final : public juce::AudioDeviceManager
{
public:
    RecorderDeviceManager() = default;

private:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderDeviceManager)
};
