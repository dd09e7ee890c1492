// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceKeeper.h"

void DeviceKeeper::deviceLost()
{
    // The setup is copied now, while the manager still holds it.
    JUCE_ASSERT_MESSAGE_THREAD
    toReopen = deviceManager.getAudioDeviceSetup();
}

void DeviceKeeper::tick (double nowMs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! toReopen.has_value() || nowMs - lastAttemptMs < reopenIntervalMs)
        return;

    lastAttemptMs = nowMs;
    // The device is closed and its type scanned again, so that the reopen makes a fresh device
    // from the current list of devices.
    deviceManager.closeAudioDevice();

    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();

    // toReopen is kept even after this call; attempts stop only once forget() is called.
    deviceManager.setAudioDeviceSetup (*toReopen, false);
}

juce::String DeviceKeeper::describe() const
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return "none";

    // Reads, for example: ALSA "USB Interface", 8 inputs active, 256 samples a block.
    return device->getTypeName() + " \"" + device->getName() + "\", " + juce::String (device->getActiveInputChannels().countNumberOfSetBits())
           + " inputs active, " + juce::String (device->getCurrentBufferSizeSamples()) + " samples a block";
}
