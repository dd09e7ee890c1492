// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackRig.h"
#include "support/MessageLoop.h"

JackRig::JackRig() = default;

JackRig::~JackRig()
{
    deviceManager.removeAudioCallback (&engine);
    deviceManager.closeAudioDevice();

    if (feeder != nullptr)
    {
        feeder->kill();
        feeder->waitForProcessToFinish (5000);
    }
}

juce::String JackRig::open()
{
    // Open the JACK device once: opening another device first and closing it
    // can leave a synchronous server waiting for the closed client.
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioInputDeviceName", "system");
    setup.setAttribute ("audioOutputDeviceName", "");

    if (auto error = deviceManager.initialise (RecorderEngine::maxTracks, 0, &setup, false); error.isNotEmpty())
        return error;

    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr || device->getTypeName() != "JACK")
        return "no JACK device";

    deviceManager.addAudioCallback (&engine);
    return {};
}

bool JackRig::startFeeder (const juce::String& feederPath, int channels, const juce::String& skipped)
{
    feeder = std::make_unique<juce::ChildProcess>();
    juce::StringArray command { feederPath, juce::String (channels), "JUCEJack:in_" };

    if (skipped.isNotEmpty())
        command.add (skipped);

    if (! feeder->start (command))
        return false;

    char text[5] = {};

    if (feeder->readProcessOutput (text, 5) != 5 || juce::String (text, 5) != "ready")
        return false;

    for (int tries = 0; tries < 50 && engine.getPPMLevel (0) == 0.0f; ++tries)
        pump (100);

    return engine.getPPMLevel (0) > 0.0f;
}
