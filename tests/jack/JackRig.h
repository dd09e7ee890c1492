// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RecorderEngine.h"
#include "session/RecorderDeviceManager.h"
#include "session/RecorderSession.h"
#include "ui/RecorderComponent.h"

/** An engine registered with the recorder's JACK client on the running server
    (chosen by JACK_DEFAULT_SERVER), and our feeder client playing the test
    signal into it.
    Message thread only. */
class JackRig final
{
public:
    JackRig();
    ~JackRig();

    /** Opens the JACK device of that name (the client whose capture ports
        feed its inputs at first) with 128 inputs; the error, or empty. */
    juce::String open (const juce::String& deviceName = "system");

    /** Sends the feeder a signal (SIGUSR1: its timecode silenced or back). */
    void signalFeeder (int signal);

    /** Starts the feeder on `channels` channels, connected to the inputs of the
        same numbers but the `skipped` ones ("2,5"), and waits until its signal
        has reached the engine's slot 0. A feeder started before is stopped.
        With a `name`, the feeder's client has that name; without `connect`
        it connects nothing (the recorder is to connect it again). */
    bool startFeeder (const juce::String& feederPath, int channels, const juce::String& skipped = {}, const juce::String& name = {}, bool connect = true);
    void stopFeeder();

    RecorderDeviceManager deviceManager;
    RecorderEngine engine;

private:
    std::unique_ptr<juce::ChildProcess> feeder;
    int feederId = 0; // its process id

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackRig)
};

/** A session and its screen on the JACK device of the server that
    JACK_DEFAULT_SERVER names. */
struct JackSession
{
    JackRig rig;
    const juce::String error { rig.open() };
    RecorderSession session { rig.deviceManager };
    RecorderComponent screen { session };
};
