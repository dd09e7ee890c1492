// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderDeviceManager.h"
#include "JackClientDevice.h"
#include "JackClientType.h"

void RecorderDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // Added first, so it is the first type the manager tries.
    types.add (new JackClientType());

    juce::OwnedArray<juce::AudioIODeviceType> juceTypes;
    juce::AudioDeviceManager::createAudioDeviceTypes (juceTypes);

    while (! juceTypes.isEmpty())
    {
        std::unique_ptr<juce::AudioIODeviceType> type (juceTypes.removeAndReturn (0));

        // JUCE's own type with the same "JACK" name is dropped (the unique_ptr deletes it), so the
        // two JACK types never appear side by side. The other types keep their order.
        if (type->getTypeName() != juce::String (JackClientDevice::typeName))
            types.add (type.release());
    }
}
