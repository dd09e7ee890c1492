// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

/** One TCP port's connections, served by one thread that never waits on any
    of them: it polls non-blocking sockets, keeps each client's input and
    output, answers a request once it has arrived (as its Handler decides),
    ends an answer with a half-close and reads and drops what else the client
    sends for a moment (so that closing never resets the connection before the
    client has the answer), gives up on a request that has not arrived whole in
    time or has grown too large, drops an event stream whose reader is far
    behind, turns away a connection from an address that has
    maxClientsPerAddress open already (503), and never writes to a closed
    socket with a signal. Both HTTP ports
    (the web remote's and the phone page's) run on it, with the same limits.

    Threads: constructed and destroyed on the message thread; the handler is
    called on the connections' own thread only. The destructor returns once
    that thread has ended (it checks at least every 50 ms).
*/
class HttpConnections final : private juce::Thread
{
public:
    static constexpr int maxClients = 64;
    static constexpr int maxClientsPerAddress = 16; // one misbehaving tablet leaves room for the others
    static constexpr int listenBacklog = 256; // a burst of connections waits instead of being dropped
    static constexpr int requestTimeoutMs = 3000;
    static constexpr int lingerMs = 1000;
    static constexpr int eventsPerSecond = 10;
    static constexpr size_t maxRequestBytes = 16384;
    static constexpr size_t maxQueuedBytes = 1 << 20;

    /** What to send back: an answer, after which the connection ends, or the
        head of an event stream, which stays open for streamEvent(). */
    struct Reply
    {
        std::string bytes;
        bool stream = false;
    };

    /** Called on the connections' thread. */
    struct Handler
    {
        virtual ~Handler() = default;

        /** The request as far as it has arrived (at most maxRequestBytes), from
            `peer` (a dotted IPv4 address): nothing while it is incomplete. */
        virtual std::optional<Reply> answer (const std::string& received, const std::string& peer) = 0;

        /** eventsPerSecond times a second while a stream is open: what every
            open stream gets next. */
        virtual std::string streamEvent() { return {}; }
    };

    /** Binds `port` on every interface at once and starts serving; a port that
        cannot be bound leaves it not serving. */
    HttpConnections (const juce::String& name, int port, Handler& handler);
    ~HttpConnections() override;

    bool isServing() const noexcept { return listener >= 0; }

    /** Open event streams; any thread. */
    int eventStreams() const noexcept { return streams.load(); }

private:
    struct Client
    {
        int socket = -1;
        std::string peer, input, output;
        juce::uint32 openedMs = 0, lingerUntilMs = 0;
        bool stream = false, answered = false, lingering = false;
    };

    void run() override;
    void pollOnce (juce::uint32 waitMs);
    void accept();
    void receive (Client& client);
    void transmit (Client& client);
    void sendEvents();
    void closeFinished();
    static void hangUp (Client& client);

    Handler& handler;
    int listener = -1;
    std::vector<Client> clients; // the connections' thread only
    std::atomic<int> streams { 0 }; // written by the connections' thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpConnections)
};
