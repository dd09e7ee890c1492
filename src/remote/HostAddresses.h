// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The IPv4 addresses of a host name or dotted address, in dotted form; none
    if it does not resolve. A name may take the system's resolver a while; a
    dotted address never does. Any thread. */
juce::StringArray ipv4AddressesOf (const juce::String& host);
