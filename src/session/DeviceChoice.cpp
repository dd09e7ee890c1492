// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceChoice.h"

namespace
{
// A setup naming the JACK server's default device, as the manager keeps one;
// none when no server answers. Scanning asks the server with a client that
// never starts one.
std::unique_ptr<juce::XmlElement> jackSetup (juce::AudioDeviceManager& manager)
{
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;

        type->scanForDevices();
        const auto names = type->getDeviceNames (true);

        if (names.isEmpty())
            return nullptr;

        auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        setup->setAttribute ("deviceType", type->getTypeName());
        setup->setAttribute ("audioInputDeviceName", names[juce::jmax (0, type->getDefaultDeviceIndex (true))]);
        setup->setAttribute ("audioOutputDeviceName", "");
        return setup;
    }

    return nullptr;
}
} // namespace

juce::String DeviceChoice::open (juce::AudioDeviceManager& manager, int inputs, const juce::String& kept)
{
    auto setup = juce::parseXML (kept);

    if (setup == nullptr || ! setup->hasTagName ("DEVICESETUP"))
        setup = jackSetup (manager);

    // A setup that does not open falls back to the first device there is.
    return manager.initialise (inputs, 0, setup.get(), true);
}
