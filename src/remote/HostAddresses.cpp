// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostAddresses.h"

#include <arpa/inet.h>
#include <netdb.h>

// Resolves `host` to IPv4 addresses with getaddrinfo, restricted to AF_INET and one socket type so
// that each address is not listed once per protocol, and turns each result into dotted text;
// duplicates are dropped and an empty or unresolvable host gives an empty array.
juce::StringArray ipv4AddressesOf (const juce::String& host)
{
    juce::StringArray addresses;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;

    if (host.isEmpty() || getaddrinfo (host.toRawUTF8(), nullptr, &hints, &found) != 0)
        return addresses;

    for (auto* info = found; info != nullptr; info = info->ai_next)
    {
        char text[INET_ADDRSTRLEN] = {};

        if (inet_ntop (AF_INET, &reinterpret_cast<const sockaddr_in*> (info->ai_addr)->sin_addr, text, sizeof (text)) != nullptr)
            addresses.addIfNotAlreadyThere (text);
    }

    freeaddrinfo (found);
    return addresses;
}
