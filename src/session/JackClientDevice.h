// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JackConnectionMemory.h"

#include <jack/types.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

/** The recorder's own JACK client: one input port per input ("in_1" ..
    "in_128", names that stay when tracks are renamed; the track's name is
    the port's alias and pretty name). Patching changes nothing in the
    running device: a port without a connection reads as silence, one that
    gains a connection delivers audio from the next block. When the server
    ends, the device closes (on the message thread) for the device manager to
    open anew, and the connections the ports had come back when the server
    and their sources do.

    Threads:
    - the AudioIODevice calls and the recorder's own (names, connections,
      sources, aliases): the message thread (as JUCE's device manager calls a device).
    - process: JACK's process thread. It reads `callback` and marks `busy`
      (both sequentially consistent: start and stop swap the callback, then
      wait until a block that may hold the old one is done), and reads the
      ports and their buffers, fixed while the device is open. It never
      locks, allocates or calls the system.
    - the server's notifications (ports, connections, rate, xruns, its end):
      JACK's notification thread. They set atomics (relaxed counts; the
      flags are read after the async update they trigger) and trigger an
      async update that does the work on the message thread; but the
      server's end tells the callback it stopped there and then, as the time
      without audio counts from then.
*/
class JackClientDevice final : public juce::AudioIODevice,
                               private juce::AsyncUpdater
{
public:
    static constexpr const char* typeName = "JACK";
    static constexpr const char* clientName = "Molvane";
    static constexpr int maxInputs = 128;
    static constexpr double stopWaitMs = 1000.0; // a block in progress is waited for this long at most

    /** Opens a client of the server JACK_DEFAULT_SERVER names (never starts
        one). `hardware` names the client whose capture ports feed the
        inputs of their numbers when nothing else is remembered for them. */
    JackClientDevice (const juce::String& hardware, JackConnectionMemory& memory);
    ~JackClientDevice() override;

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return deviceIsOpen; }
    void start (juce::AudioIODeviceCallback* newCallback) override;
    void stop() override { start (nullptr); }
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return blockSize.load (std::memory_order_relaxed); }
    double getCurrentSampleRate() override { return sampleRate.load (std::memory_order_relaxed); }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override { return xruns.load (std::memory_order_relaxed); }

    /** The inputs whose ports have a connection now. */
    juce::BigInteger connectedInputs() const { return connected; }

    /** Each input's title (empty: none), shown as its port's alias and
        pretty name. Only the changed ones are told to the server. */
    void nameInputs (const juce::StringArray& titles);

    /** The ports connected to an input's port ("system:capture_3"). */
    juce::StringArray sourcesOf (int input) const;

    /** A port's first alias (the hardware's own name for it), or empty. */
    juce::String aliasOf (const juce::String& port) const;

    /** Counts the changes of ports and connections read so far: a reader
        that saw another count reads them again. */
    int graphVersion() const noexcept { return graphReads; }

    /** A connection made again, for the take's log. */
    struct Restored
    {
        int input = 0;
        juce::String text;
    };

    /** The connections made again since the last call. */
    std::vector<Restored> takeRestored() { return std::exchange (restored, {}); }

private:
    struct Port
    {
        int input = 0;
        jack_port_t* port = nullptr;
        juce::String shortName, title;
    };

    static int processCallback (jack_nframes_t frames, void* self);
    static void connectCallback (jack_port_id_t, jack_port_id_t, int, void* self);
    static void registrationCallback (jack_port_id_t, int, void* self);
    static int rateCallback (jack_nframes_t rate, void* self);
    static int blockCallback (jack_nframes_t frames, void* self);
    static int xrunCallback (void* self);
    static void shutdownCallback (jack_status_t, const char*, void* self);

    void handleAsyncUpdate() override;
    void detachCallback (juce::AudioIODeviceCallback* replacement);
    void process (jack_nframes_t frames);
    void registerPorts (const juce::BigInteger& inputs);
    void connectRemembered();
    void restoreWaiting (const Port& port);
    void readConnections();
    const Port* portOf (int input) const;
    juce::StringArray connectionsOf (const Port& port) const;
    juce::StringArray hardwareCaptures() const;
    void setTitle (Port& port, const juce::String& title);

    jack_client_t* client = nullptr;
    JackConnectionMemory& connections;
    const juce::String hardwareClient;
    juce::String lastError;
    bool deviceIsOpen = false;
    std::vector<Port> ports;
    std::vector<const float*> buffers; // one per port, filled by each block
    juce::BigInteger activeInputs, connected;
    int graphReads = 0;
    std::vector<Restored> restored;

    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> busy { false };
    std::atomic<bool> serverGone { false }, rateChanged { false };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 }, xruns { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackClientDevice)
};
