// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JackConnectionMemory.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** The device type of the recorder's own JACK client. A running server
    offers one device per client with capture ports of the hardware
    ("system"): the device's inputs are fed by that client's ports at first.
    Holds what fed the inputs, for the devices it makes, across their
    closing and the server's loss. Message thread only.
*/
class JackClientType final : public juce::AudioIODeviceType
{
public:
    JackClientType();

    /** Asks the server (never started for this) which clients have capture
        ports; a server without any offers one device of no hardware. */
    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    juce::StringArray inputNames;
    JackConnectionMemory connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackClientType)
};
