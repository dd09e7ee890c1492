// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Stands between the network and JUCE's OSC decoder. It receives the
    datagrams of the public receive port and passes on, unchanged and in order,
    only those that
    - come from the controller (the host feedback goes to), so that another
      surface on a shared network cannot stop a take with a stray "/stop";
    - are well-formed OSC with printable-ASCII addresses and type tags and UTF-8
      strings: JUCE's decoder corrupts memory on some malformed packets (an
      address with broken UTF-8, for one);
    to a loopback port where the decoder listens, from a loopback port of its
    own (getForwardingPort), the one sender the decoder's socket should accept.

    Threads: constructed and destroyed on the message thread; its own thread
    ("OscPacketGuard") reads and forwards. Nothing else is shared.
*/
class OscPacketGuard final : private juce::Thread
{
public:
    /** Binds `publicPort` on all interfaces; if that fails, nothing is ever
        received, silently. Forwards what comes from one of the controller's
        dotted IPv4 addresses (none: nothing passes) to 127.0.0.1:`decoderPort`. */
    OscPacketGuard (int publicPort, int decoderPort, const juce::StringArray& controllerAddresses);

    /** Returns once the thread has ended (it checks every 100 ms). */
    ~OscPacketGuard() override;

    /** The loopback port everything passed on comes from; -1 if none could be
        bound (nothing is passed on then). */
    int getForwardingPort() const;

    /** Whether JUCE's decoder can be given this packet: a message or a bundle of
        them, every size and padding right, only the types i, f, s, b and r. */
    static bool isWellFormed (const void* data, size_t size);

private:
    void run() override;

    juce::DatagramSocket input, output;
    int decoderPort;
    const juce::StringArray controllerAddresses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscPacketGuard)
};
