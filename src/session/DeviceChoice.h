// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Which audio device the program opens at start. Message thread. */
namespace DeviceChoice
{
/** Opens, with up to `inputs` inputs and no outputs: the device chosen
    before (`kept`: the manager's state as createStateXml gave it) when it
    opens; else the first device there is, of the first type that has one
    (a RecorderDeviceManager lists a running JACK server's first). Returns
    the manager's error, or empty. */
juce::String open (juce::AudioDeviceManager& manager, int inputs, const juce::String& kept);
} // namespace DeviceChoice
