// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OscPacketGuard.h"

#include "engine/LevelsView.h"
#include "session/RecorderCommand.h"
#include "session/RemoteSettings.h"

#include <juce_osc/juce_osc.h>

class RecorderSession;

/** Lets an OSC surface drive the session: "/record" (a toggle),
    "/stop", "/marker" (an optional name) and "/track/N/arm" on the receive port, taken only from the
    controller's host, and every track's peak level as "/track/N/vu" to the
    controller 30 times a second.

    Commands go to the session (RecorderSession::execute) as they arrive on
    the message thread, so a remote start passes the same checks as the REC
    button.

    Datagrams reach JUCE's receiver through an OscPacketGuard, which drops those
    from other hosts and the malformed ones JUCE's decoder cannot take safely;
    the receiver's loopback socket is connected to the guard, so that no other
    program can go around it.

    Threads: constructed, used and destroyed on the message thread; the guard's
    thread and JUCE's receiver thread only move and decode datagrams, and JUCE
    hands the decoded messages to the message thread. No state of its own is
    shared.
*/
class OscController final : private juce::OSCReceiver,
                            private juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>,
                            private juce::Timer
{
public:
    /** Whether either port can be used is not checked: a controller that cannot
        bind or reach its peer runs without effect. The controller's host name is
        resolved here, once, which may take the system's resolver a moment. */
    OscController (RecorderSession& session, const RemoteSettings& settings);
    ~OscController() override;

    /** Test hook: the loopback port where JUCE's decoder listens; it takes
        datagrams from the guard only. */
    int getDecoderPort() const noexcept { return decoderSocket.getBoundPort(); }

private:
    void oscMessageReceived (const juce::OSCMessage& message) override;
    void timerCallback() override;
    void armFromAddress (const juce::String& address, bool state);
    bool connectSender (const juce::StringArray& addresses);

    static constexpr auto source = RecorderCommand::Source::osc;

    RecorderSession& session;
    const LevelsView levels;
    juce::OSCSender sender;
    juce::String outHost;
    int outPort;
    bool feedbackTargetKnown = false; // false when outHost did not resolve: nothing is sent
    juce::DatagramSocket decoderSocket; // loopback only, fed by the guard
    std::unique_ptr<OscPacketGuard> guard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscController)
};
