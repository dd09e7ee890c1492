// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackRig.h"
#include "session/JackClientDevice.h"
#include "support/MessageLoop.h"

#include <csignal>

JackRig::JackRig() = default;

JackRig::~JackRig()
{
    deviceManager.removeAudioCallback (&engine);
    deviceManager.closeAudioDevice();
    stopFeeder();
}

void JackRig::stopFeeder()
{
    // SIGTERM lets the feeder leave the graph: a synchronous server waits for
    // a killed client until its timeout, and no client runs meanwhile.
    if (feeder != nullptr && feederId > 0)
        ::kill (feederId, SIGTERM);

    if (feeder != nullptr && ! feeder->waitForProcessToFinish (5000))
        feeder->kill();

    feeder.reset();
    feederId = 0;
}

void JackRig::signalFeeder (int signal)
{
    if (feeder != nullptr && feederId > 0)
        ::kill (feederId, signal);
}

juce::String JackRig::open (const juce::String& deviceName)
{
    // Open the JACK device once: opening another device first and closing it
    // can leave a synchronous server waiting for the closed client.
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", JackClientDevice::typeName);
    setup.setAttribute ("audioInputDeviceName", deviceName);
    setup.setAttribute ("audioOutputDeviceName", "");

    if (auto error = deviceManager.initialise (RecorderEngine::maxTracks, 0, &setup, false); error.isNotEmpty())
        return error;

    auto* device = deviceManager.getCurrentAudioDevice();

    if (dynamic_cast<JackClientDevice*> (device) == nullptr)
        return "no JACK device";

    deviceManager.addAudioCallback (&engine);
    return {};
}

bool JackRig::startFeeder (const juce::String& feederPath, int channels, const juce::String& skipped, const juce::String& name, bool connect)
{
    // The device connects its ports again to what fed them: a feeder left
    // running would be summed with the new one.
    stopFeeder();
    feeder = std::make_unique<juce::ChildProcess>();
    juce::StringArray command { feederPath, juce::String (channels), connect ? "Molvane:in_" : "-", skipped.isEmpty() ? juce::String ("0") : skipped }; // an empty argument would be lost

    if (name.isNotEmpty())
        command.add (name);

    if (! feeder->start (command))
        return false;

    char text[5] = {};

    if (feeder->readProcessOutput (text, 5) != 5 || juce::String (text, 5) != "ready")
        return false;

    juce::String idLine;

    for (char c = 0; feeder->readProcessOutput (&c, 1) == 1 && ! (c == '\n' && idLine.isNotEmpty());)
        if (c != '\n')
            idLine += c;

    feederId = idLine.getIntValue();

    for (int tries = 0; tries < 50 && engine.getPPMLevel (0) == 0.0f; ++tries)
        pump (100);

    return engine.getPPMLevel (0) > 0.0f;
}
