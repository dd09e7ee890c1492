// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Which audio device the program opens at start. Message thread. */
namespace DeviceChoice
{
/** Opens, with up to `inputs` inputs and no outputs: the device chosen
    before (`kept`: the manager's state as createStateXml gave it) when it
    opens; else, when a JACK server answers, its device (JUCE lists ALSA
    first, and a desktop's sound card would be opened in its place); else the
    first device there is. Returns the manager's error, or empty. */
juce::String open (juce::AudioDeviceManager& manager, int inputs, const juce::String& kept);
} // namespace DeviceChoice
