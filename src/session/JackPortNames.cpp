// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackPortNames.h"

#include <jack/jack.h>

#include <utility>
#include <vector>

JackPortNames::JackPortNames()
{
    jack_status_t status {};
    // JackNoStartServer means that with no server the client stays null and isOpen() is false.
    // Every query then returns empty without calling libjack.
    client = jack_client_open (clientName, JackNoStartServer, &status);

    if (client == nullptr)
        return;

    // All three callbacks are set before jack_activate. Each only stores a flag, because libjack
    // calls them on its own thread.
    jack_set_port_connect_callback (client, portsChanged, this);
    jack_set_port_registration_callback (client, portRegistered, this);
    jack_on_shutdown (client, serverGone, this);

    // Without activation the server tells the client nothing.
    if (jack_activate (client) != 0)
    {
        // A client that cannot be activated would never report a change, so it is closed and the
        // object behaves as if no server answered.
        jack_client_close (client);
        client = nullptr;
    }
}

JackPortNames::~JackPortNames()
{
    if (client != nullptr)
        jack_client_close (client);
}

void JackPortNames::portsChanged (unsigned int, unsigned int, int, void* self)
{
    // The port ids and the connect flag are ignored: any change means everything is read again.
    static_cast<JackPortNames*> (self)->changed.store (true, std::memory_order_relaxed);
}

void JackPortNames::portRegistered (unsigned int, int, void* self)
{
    static_cast<JackPortNames*> (self)->changed.store (true, std::memory_order_relaxed);
}

void JackPortNames::serverGone (void* self)
{
    static_cast<JackPortNames*> (self)->gone.store (true, std::memory_order_relaxed);
}

// A client the server dropped is closed here, off JACK's thread, to free it.
bool JackPortNames::takeChange()
{
    // The server's end is checked before a pending change. The dropped client is closed once, here
    // on the caller's thread, and true tells the caller to read again. After that, client is null,
    // so this branch does not run a second time.
    if (client != nullptr && gone.load (std::memory_order_relaxed))
    {
        jack_client_close (std::exchange (client, nullptr));
        return true;
    }

    return changed.exchange (false, std::memory_order_relaxed);
}

juce::StringArray JackPortNames::connectionsOf (const juce::String& port) const
{
    juce::StringArray names;

    // jack_port_by_name gives null for an unknown port, which leaves the list empty.
    if (auto* found = client != nullptr ? jack_port_by_name (client, port.toRawUTF8()) : nullptr)
        if (const char** connected = jack_port_get_all_connections (client, found))
        {
            for (auto** name = connected; *name != nullptr; ++name)
                names.add (juce::String::fromUTF8 (*name));

            jack_free (connected);
        }

    return names;
}

juce::String JackPortNames::aliasOf (const juce::String& port) const
{
    auto* found = client != nullptr ? jack_port_by_name (client, port.toRawUTF8()) : nullptr;

    if (found == nullptr)
        return {};

    // Two buffers of jack_port_name_size() each, because jack_port_get_aliases may fill two
    // aliases. Only the first is returned, and only when the count is above zero.
    std::vector<char> first ((size_t) jack_port_name_size()), second ((size_t) jack_port_name_size());
    char* aliases[] = { first.data(), second.data() };
    return jack_port_get_aliases (found, aliases) > 0 ? juce::String::fromUTF8 (aliases[0]) : juce::String();
}
