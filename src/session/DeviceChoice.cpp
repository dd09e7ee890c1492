// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceChoice.h"

juce::String DeviceChoice::open (juce::AudioDeviceManager& manager, int inputs, const juce::String& kept)
{
    auto setup = juce::parseXML (kept);

    if (setup != nullptr && ! setup->hasTagName ("DEVICESETUP"))
        setup.reset();

    // A setup that does not open falls back to the first device there is.
    return manager.initialise (inputs, 0, setup.get(), true);
}
