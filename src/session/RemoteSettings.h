// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** How the recorder is reached over the network: the OSC ports and the
    controller whose commands are taken and to which levels go, and the phone
    page's port and PIN. A plain value, held by the session on the message
    thread. */
struct RemoteSettings
{
    /** The HTTP port of web-remote pages and controllers; not a setting. */
    static constexpr int httpPort = 8080;

    juce::String oscHost { "127.0.0.1" }; // the controller: commands only from it, levels to it
    int oscReceivePort = 8000;
    int oscSendPort = 9001;

    /** The phone page's TCP port, on every interface. */
    static constexpr int defaultPhonePort = 8081;
    int phonePort = defaultPhonePort;
    juce::String phonePin; // as PhonePin::protect keeps it; empty: the page needs no PIN

    /** These settings with the OSC ones replaced. */
    RemoteSettings withOsc (const juce::String& host, int receivePort, int sendPort) const
    {
        auto changed = *this;
        changed.oscHost = host;
        changed.oscReceivePort = receivePort;
        changed.oscSendPort = sendPort;
        return changed;
    }

    bool operator== (const RemoteSettings& other) const
    {
        return oscHost == other.oscHost && oscReceivePort == other.oscReceivePort && oscSendPort == other.oscSendPort
               && phonePort == other.phonePort && phonePin == other.phonePin;
    }

    bool operator!= (const RemoteSettings& other) const { return ! operator== (other); }
};
