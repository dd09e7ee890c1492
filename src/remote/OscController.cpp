// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OscController.h"
#include "HostAddresses.h"
#include "session/LeadingInteger.h"
#include "session/RecorderSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
/** A connected datagram socket takes datagrams from that one sender only; the
    system drops the rest. */
bool acceptOnlyFrom (juce::DatagramSocket& socket, int loopbackPort)
{
    if (loopbackPort <= 0)
        return false;

    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons ((uint16_t) loopbackPort);
    peer.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return ::connect (socket.getRawSocketHandle(), reinterpret_cast<const sockaddr*> (&peer), sizeof (peer)) == 0;
}

/** No argument means "on"; otherwise only a first int32 or float32 can be true. */
bool oscBool (const juce::OSCMessage& message)
{
    if (message.isEmpty())
        return true;

    const auto& first = message[0];

    if (first.isFloat32())
        return first.getFloat32() > 0.5f;

    if (first.isInt32())
        return first.getInt32() != 0;

    return false;
}
} // namespace

OscController::OscController (RecorderSession& s, const RemoteSettings& settings)
    : session (s), levels (s.levels()), outHost (settings.oscHost), outPort (settings.oscSendPort)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The controller's host is looked up once, here. JUCE's sender would repeat a
    // failing lookup for every datagram, 30 times a second per track, on this
    // thread.
    const auto controller = ipv4AddressesOf (outHost);

    // JUCE decodes only what the guard passes on from the receive port: commands
    // from the controller the feedback goes to. The decoder's loopback port
    // takes nothing from any other program on this machine either; if it cannot
    // be closed to them, JUCE is given no socket and commands have no effect.
    if (decoderSocket.bindToPort (0, "127.0.0.1"))
    {
        guard = std::make_unique<OscPacketGuard> (settings.oscReceivePort, decoderSocket.getBoundPort(), controller);

        if (acceptOnlyFrom (decoderSocket, guard->getForwardingPort()))
            connectToSocket (decoderSocket);
    }

    addListener (this);
    connectSender (controller);
    startTimerHz (30);
}

OscController::~OscController()
{
    // Nothing may reach this object once the destructor returns: the clock
    // first, then the listener, then the receiving threads.
    stopTimer();
    removeListener (this);
    disconnect();
    guard.reset();
}

bool OscController::connectSender (const juce::StringArray& addresses)
{
    feedbackTargetKnown = ! addresses.isEmpty();
    return feedbackTargetKnown && sender.connect (addresses[0], outPort);
}

void OscController::oscMessageReceived (const juce::OSCMessage& message)
{
    // Case-sensitive, first match wins; "/play" and any other address do
    // nothing, as there is no playback. Nothing is ever sent in reply.
    const auto address = message.getAddressPattern().toString();

    if (address == "/record")
    {
        // Start or stop is decided as each arrives, so two quick "/record"s
        // start and then stop.
        if (oscBool (message))
            session.execute (RecorderCommand::toggle (source));
    }
    else if (address == "/stop")
    {
        if (oscBool (message))
            session.execute (RecorderCommand::stop (source));
    }
    else if (address == "/marker")
    {
        // Its name, when the first argument is a string; anything else names none.
        session.execute (RecorderCommand::marker (source, ! message.isEmpty() && message[0].isString() ? message[0].getString() : juce::String()));
    }
    else if (address.startsWith ("/track/") && (address.endsWith ("/arm") || address.endsWith ("/recarm")))
    {
        if (! message.isEmpty())
            armFromAddress (address, oscBool (message));
    }
}

void OscController::armFromAddress (const juce::String& address, bool state)
{
    // Empty pieces count: "/track/3/arm" is "", "track", "3", "arm".
    juce::StringArray pieces;
    pieces.addTokens (address, "/", {});

    if (pieces.size() != 4 && pieces.size() != 5)
        return;

    const int number = leadingInteger (pieces[2]);

    if (number == 0)
        session.execute (RecorderCommand::armAll (source, state));
    else if (number >= 1)
        session.execute (RecorderCommand::arm (source, number - 1, state)); // beyond the tracks changes nothing
}

void OscController::timerCallback()
{
    if (! feedbackTargetKnown)
        return;

    const int count = levels.trackCount();

    for (int slot = 0; slot < count; ++slot)
        sender.send (juce::OSCMessage (juce::OSCAddressPattern ("/track/" + juce::String (slot + 1) + "/vu"), levels.ppm (slot)));
}
