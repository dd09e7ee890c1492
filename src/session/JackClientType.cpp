// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackClientType.h"
#include "JackClientDevice.h"

#include <jack/jack.h>

namespace
{
constexpr const char* scanClientName = "Molvane scan";
constexpr const char* noHardware = "JACK server";

// Collects the client part of every physical audio output port (the text before the first colon),
// each client once: "system:capture_1" and "system:capture_2" both give "system". When
// jack_get_ports returns null, the list is empty.
juce::StringArray clientsWithCaptures (jack_client_t* client)
{
    juce::StringArray clients;

    if (const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput))
    {
        for (auto** name = names; *name != nullptr; ++name)
            clients.addIfNotAlreadyThere (juce::String::fromUTF8 (*name).upToFirstOccurrenceOf (":", false, false));

        // The array that libjack returned is released with jack_free, as libjack allocated it.
        jack_free (names);
    }

    return clients;
}
} // namespace

JackClientType::JackClientType() : juce::AudioIODeviceType (JackClientDevice::typeName) {}

void JackClientType::scanForDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    inputNames.clear();
    jack_status_t status {};

    // JackNoStartServer means that with no server running the open fails and inputNames stays
    // empty, so the type offers no device at all.
    if (auto* client = jack_client_open (scanClientName, JackNoStartServer, &status))
    {
        inputNames = clientsWithCaptures (client);
        jack_client_close (client);

        // A server without physical capture ports still offers one device under noHardware's name,
        // so its inputs can be patched by hand.
        if (inputNames.isEmpty())
            inputNames.add (noHardware);
    }
}

juce::StringArray JackClientType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : juce::StringArray();
}

int JackClientType::getDefaultDeviceIndex (bool forInput) const
{
    return forInput && ! inputNames.isEmpty() ? 0 : -1;
}

int JackClientType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Devices are matched by name against the last scan. An output query, a null device or a name
    // the scan no longer lists gives -1.
    return device != nullptr && asInput ? inputNames.indexOf (device->getName()) : -1;
}

juce::AudioIODevice* JackClientType::createDevice (const juce::String&, const juce::String& inputDeviceName)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! inputNames.contains (inputDeviceName))
        return nullptr;

    auto device = std::make_unique<JackClientDevice> (inputDeviceName, connections);
    // A device whose constructor recorded an error is destroyed here by the unique_ptr, and the
    // manager gets null. Ownership passes to the caller only when lastError is empty.
    return device->getLastError().isEmpty() ? device.release() : nullptr;
}
