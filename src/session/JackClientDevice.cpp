// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackClientDevice.h"

#include <jack/jack.h>
#include <jack/metadata.h>

#include <cerrno>

JackClientDevice::JackClientDevice (const juce::String& hardware, JackConnectionMemory& memory)
    : juce::AudioIODevice (hardware, typeName), connections (memory), hardwareClient (hardware)
{
    JUCE_ASSERT_MESSAGE_THREAD

    jack_status_t status {};
    // JackNoStartServer means only a server that is already running is used. Without one, client
    // stays null, and open() and the rate and size lists report that there is no server.
    client = jack_client_open (clientName, JackNoStartServer, &status);

    if (client == nullptr)
    {
        lastError = "No JACK server answers";
        return;
    }

    // These are read once here. After that, rateCallback and blockCallback keep them current.
    sampleRate.store (jack_get_sample_rate (client), std::memory_order_relaxed);
    blockSize.store ((int) jack_get_buffer_size (client), std::memory_order_relaxed);

    // Callbacks are set while the client is inactive, once for its life:
    // each does nothing while no device is open.
    jack_set_process_callback (client, processCallback, this);
    jack_set_port_connect_callback (client, connectCallback, this);
    jack_set_port_registration_callback (client, registrationCallback, this);
    jack_set_sample_rate_callback (client, rateCallback, this);
    jack_set_buffer_size_callback (client, blockCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);
    jack_on_info_shutdown (client, shutdownCallback, this);
}

// The client goes before the async update is cancelled: until it is closed,
// its notifications may trigger another. A server that ended leaves the
// client for us to release.
JackClientDevice::~JackClientDevice()
{
    // close() deactivates the client and unregisters its ports while the client is still valid.
    close();

    if (client != nullptr)
        jack_client_close (client);

    cancelPendingUpdate();
}

juce::StringArray JackClientDevice::getInputChannelNames()
{
    juce::StringArray names;

    // All maxInputs names are listed, whichever are open: name k-1 stands for the port "in_k" that
    // registerPorts would make.
    for (int k = 1; k <= maxInputs; ++k)
        names.add ("in_" + juce::String (k));

    return names;
}

juce::Array<double> JackClientDevice::getAvailableSampleRates()
{
    // The server's rate is the only choice offered.
    return client != nullptr ? juce::Array<double> { getCurrentSampleRate() } : juce::Array<double>();
}

juce::Array<int> JackClientDevice::getAvailableBufferSizes()
{
    return client != nullptr ? juce::Array<int> { getCurrentBufferSizeSamples() } : juce::Array<int>();
}

// The server sets the rate and the block size; those asked for are ignored.
juce::String JackClientDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger&, double, int)
{
    JUCE_ASSERT_MESSAGE_THREAD
    close();

    // A client whose server has ended cannot be used again; only a new device has a new client.
    if (client == nullptr || serverGone.load())
        return lastError = "No JACK server answers";

    lastError.clear();
    registerPorts (inputChannels);

    if (jack_activate (client) != 0)
    {
        close();
        return lastError = "The JACK server does not let the client run";
    }

    // The device counts as open before connections are restored, so sourcesOf and aliasOf answer
    // from then on. startRestoring comes before the reconnects it records.
    deviceIsOpen = true;
    connections.startRestoring();
    connectRemembered();
    readConnections();
    return {};
}

void JackClientDevice::close()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stop();

    // Deactivating drops the ports' connections; they are remembered as they
    // were, as a closed device reads them no more.
    if (client != nullptr && ! serverGone.load() && deviceIsOpen)
    {
        jack_deactivate (client);

        for (auto& port : ports)
            jack_port_unregister (client, port.port);
    }

    // The bookkeeping is cleared even when the server is gone, so no stale port pointer is used
    // again.
    deviceIsOpen = false;
    ports.clear();
    buffers.clear();
    activeInputs.clear();
    connected.clear();
}

void JackClientDevice::registerPorts (const juce::BigInteger& inputs)
{
    for (int k = 0; k < maxInputs; ++k)
    {
        if (! inputs[k])
            continue;

        const auto shortName = "in_" + juce::String (k + 1);

        // For inputs {0, 3}, the ports are in_1 and in_4, with input numbers 0 and 3. An input
        // whose registration fails is skipped and left out of activeInputs.
        if (auto* port = jack_port_register (client, shortName.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsTerminal, 0))
        {
            ports.push_back ({ k, port, shortName, {} });
            activeInputs.setBit (k);
        }
    }

    // One slot per port, filled in each block by process(), which therefore never allocates.
    buffers.assign (ports.size(), nullptr);
}

void JackClientDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if ((newCallback != nullptr && ! deviceIsOpen) || newCallback == callback.load())
        return;

    // The new callback prepares before it is installed, so it is ready for its first block.
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);

    detachCallback (newCallback);
}

// A block begun with the old callback ends before it is told it stopped; the
// exchange tells it once, whoever gets there first.
void JackClientDevice::detachCallback (juce::AudioIODeviceCallback* replacement)
{
    auto* old = callback.exchange (replacement);
    const auto until = juce::Time::getMillisecondCounterHiRes() + stopWaitMs;

    // busy is true while process() runs a block. The wait is bounded by stopWaitMs, so a block
    // that never returns holds the message thread no longer than that.
    while (busy.load() && juce::Time::getMillisecondCounterHiRes() < until)
        juce::Thread::yield();

    if (old != nullptr)
        old->audioDeviceStopped();
}

int JackClientDevice::getInputLatencyInSamples()
{
    int latency = 0;

    if (deviceIsOpen && ! serverGone.load())
        for (const auto& port : ports)
        {
            jack_latency_range_t range {};
            jack_port_get_latency_range (port.port, JackCaptureLatency, &range);
            // The reported figure is the largest capture latency among the open ports, in frames,
            // and 0 when none are open.
            latency = juce::jmax (latency, (int) range.max);
        }

    return latency;
}

void JackClientDevice::nameInputs (const juce::StringArray& titles)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! deviceIsOpen || serverGone.load())
        return;

    for (auto& port : ports)
        if (titles[port.input] != port.title)
            setTitle (port, titles[port.input]);
}

void JackClientDevice::setTitle (Port& port, const juce::String& title)
{
    if (port.title.isNotEmpty())
        jack_port_unset_alias (port.port, port.title.toRawUTF8());

    const auto uuid = jack_port_uuid (port.port);

    if (title.isNotEmpty())
    {
        jack_port_set_alias (port.port, title.toRawUTF8());
        // The title is also set as the port's pretty-name metadata, keyed by the port's UUID. An
        // empty title removes that property.
        jack_set_property (client, uuid, JACK_METADATA_PRETTY_NAME, title.toRawUTF8(), "text/plain");
    }
    else
    {
        jack_remove_property (client, uuid, JACK_METADATA_PRETTY_NAME);
    }

    port.title = title;
}

const JackClientDevice::Port* JackClientDevice::portOf (int input) const
{
    for (const auto& port : ports)
        if (port.input == input)
            return &port;

    return nullptr;
}

juce::StringArray JackClientDevice::connectionsOf (const Port& port) const
{
    juce::StringArray sources;

    // JACK returns a null-terminated array, or null when there are no connections. The array is
    // released with jack_free.
    if (const char** names = jack_port_get_connections (port.port))
    {
        for (auto** source = names; *source != nullptr; ++source)
            sources.add (juce::String::fromUTF8 (*source));

        jack_free (names);
    }

    return sources;
}

juce::StringArray JackClientDevice::sourcesOf (int input) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* port = deviceIsOpen && ! serverGone.load() ? portOf (input) : nullptr;
    return port != nullptr ? connectionsOf (*port) : juce::StringArray();
}

juce::String JackClientDevice::aliasOf (const juce::String& port) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* found = deviceIsOpen && ! serverGone.load() ? jack_port_by_name (client, port.toRawUTF8()) : nullptr;

    if (found == nullptr)
        return {};

    // jack_port_get_aliases writes into two buffers the caller provides, each jack_port_name_size
    // long. Only the first alias is returned.
    std::vector<char> first ((size_t) jack_port_name_size()), second ((size_t) jack_port_name_size());
    char* aliases[] = { first.data(), second.data() };
    return jack_port_get_aliases (found, aliases) > 0 ? juce::String::fromUTF8 (aliases[0]) : juce::String();
}

//==============================================================================
// A port never seen takes the hardware's capture port of its number, as a
// new recorder is expected to; one seen before gets back what fed it.
void JackClientDevice::connectRemembered()
{
    const auto captures = hardwareCaptures();

    for (const auto& port : ports)
    {
        if (connections.knows (port.shortName))
            restoreWaiting (port);
        else if (port.input < captures.size())
            jack_connect (client, captures[port.input].toRawUTF8(), jack_port_name (port.port));
    }
}

void JackClientDevice::restoreWaiting (const Port& port)
{
    for (const auto& source : connections.waitingFor (port.shortName))
    {
        // A source that is not present now stays waiting. It is tried again on each graph change,
        // from handleAsyncUpdate.
        if (jack_port_by_name (client, source.toRawUTF8()) == nullptr)
            continue;

        const auto result = jack_connect (client, source.toRawUTF8(), jack_port_name (port.port));

        // EEXIST means the connection was already there. It counts as restored, but it is not
        // reported as connected again.
        if (result != 0 && result != EEXIST)
            continue;

        connections.restored (port.shortName, source);

        if (result == 0)
            restored.push_back ({ port.input, port.shortName + " <- " + source + ": connected again" });
    }
}

void JackClientDevice::readConnections()
{
    juce::BigInteger now;

    for (const auto& port : ports)
    {
        const auto sources = connectionsOf (port);

        juce::StringArray vanished;

        for (const auto& source : connections.rememberedFor (port.shortName))
            if (! sources.contains (source) && jack_port_by_name (client, source.toRawUTF8()) == nullptr)
                vanished.add (source);

        connections.sawConnections (port.shortName, sources, vanished, juce::Time::getMillisecondCounterHiRes());

        if (! sources.isEmpty())
            now.setBit (port.input);
    }

    connected = now;
    // graphReads goes up on each read.
    ++graphReads;
}

juce::StringArray JackClientDevice::hardwareCaptures() const
{
    juce::StringArray captures;

    // Physical output ports are the capture side. Only those whose name starts with hardwareClient
    // followed by a colon are kept.
    if (const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput))
    {
        for (auto** capture = names; *capture != nullptr; ++capture)
            if (juce::String::fromUTF8 (*capture).startsWith (hardwareClient + ":"))
                captures.add (juce::String::fromUTF8 (*capture));

        jack_free (names);
    }

    return captures;
}

// In order: the server's end (the connections are kept as they were before
// it, and the device is closed for the manager to open anew), a new rate (the
// callback starts again, which ends a take), then what patching changed.
void JackClientDevice::handleAsyncUpdate()
{
    if (serverGone.load())
    {
        if (deviceIsOpen)
        {
            connections.serverLost (juce::Time::getMillisecondCounterHiRes());
            close();
        }

        return;
    }

    if (! deviceIsOpen)
        return;

    // The flag is cleared as it is read, so each rate change restarts the callback once.
    if (rateChanged.exchange (false))
        if (auto* running = callback.load())
        {
            stop();
            start (running);
        }

    // Waiting connections are restored before the graph is read, so the read already includes
    // them.
    for (const auto& port : ports)
        restoreWaiting (port);

    readConnections();
}

//==============================================================================
void JackClientDevice::process (jack_nframes_t frames)
{
    // busy covers the whole block. detachCallback waits on it before telling the old callback that
    // it stopped.
    busy.store (true);

    if (auto* running = callback.load())
    {
        for (size_t i = 0; i < ports.size(); ++i)
            buffers[i] = static_cast<const float*> (jack_port_get_buffer (ports[i].port, frames));

        float* noOutputs[1] = { nullptr };
        // No outputs are given: the device only captures.
        running->audioDeviceIOCallbackWithContext (buffers.data(), (int) buffers.size(), noOutputs, 0, (int) frames, {});
    }

    busy.store (false);
}

int JackClientDevice::processCallback (jack_nframes_t frames, void* self)
{
    static_cast<JackClientDevice*> (self)->process (frames);
    return 0;
}

void JackClientDevice::connectCallback (jack_port_id_t, jack_port_id_t, int, void* self)
{
    static_cast<JackClientDevice*> (self)->triggerAsyncUpdate();
}

void JackClientDevice::registrationCallback (jack_port_id_t, int, void* self)
{
    static_cast<JackClientDevice*> (self)->triggerAsyncUpdate();
}

int JackClientDevice::rateCallback (jack_nframes_t rate, void* self)
{
    auto* device = static_cast<JackClientDevice*> (self);

    // Only a real change is acted on. When the rate reported equals the one already held, rounded,
    // no restart follows.
    if (juce::roundToInt (device->sampleRate.exchange ((double) rate, std::memory_order_relaxed)) != (int) rate)
    {
        device->rateChanged.store (true);
        device->triggerAsyncUpdate();
    }

    return 0;
}

int JackClientDevice::blockCallback (jack_nframes_t frames, void* self)
{
    static_cast<JackClientDevice*> (self)->blockSize.store ((int) frames, std::memory_order_relaxed);
    return 0;
}

int JackClientDevice::xrunCallback (void* self)
{
    static_cast<JackClientDevice*> (self)->xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

// The callback is told at once: the time without audio counts from here, not
// from whenever the message thread gets to it. The client is closed there.
void JackClientDevice::shutdownCallback (jack_status_t, const char*, void* self)
{
    auto* device = static_cast<JackClientDevice*> (self);
    // serverGone is set before the async update is triggered, so handleAsyncUpdate sees that the
    // server has ended.
    device->serverGone.store (true);
    device->triggerAsyncUpdate();
    device->detachCallback (nullptr);
}
