// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct _jack_client;

/** Asks the running JACK server (the one JACK_DEFAULT_SERVER names; never
    started for this) what feeds the recorder's ports, through a client
    of its own that has no ports and connects nothing, so that patching is
    never disturbed by it.

    Threads: everything on the message thread, but the callbacks libjack
    calls on its own thread, which only set atomic flags (relaxed: a flag is
    all they tell).
*/
class JackPortNames final
{
public:
    static constexpr const char* clientName = "Molvane inputs";

    /** Opens the client when a server answers (isOpen). */
    JackPortNames();
    ~JackPortNames();

    bool isOpen() const noexcept { return client != nullptr; }

    /** A port's first alias (the hardware's own name for it), or empty. */
    juce::String aliasOf (const juce::String& port) const;

    /** The ports connected to `port` ("Molvane:in_3"). */
    juce::StringArray connectionsOf (const juce::String& port) const;

    /** True once after ports or connections changed, or the server went
        away (the client is then closed: isOpen() is false). */
    bool takeChange();

private:
    static void portsChanged (unsigned int, unsigned int, int, void* self);
    static void portRegistered (unsigned int, int, void* self);
    static void serverGone (void* self);

    _jack_client* client = nullptr;
    std::atomic<bool> changed { true }, gone { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackPortNames)
};
