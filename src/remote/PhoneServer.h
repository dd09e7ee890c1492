// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PhoneRequest.h"
#include "RecorderActionQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RecorderSession;

/** The phone page's server: on its own TCP port, on every interface, it serves
    the page (PhonePage) and the small API the page uses:

    - GET  /api/status        the status (PhoneStatus) as JSON
    - GET  /api/events        the same as Server-Sent Events, 10 a second
    - POST /api/record, /api/stop, /api/marker[?name=..],
           /api/arm?track=N&armed=0|1, /api/arm-all?armed=0|1   {"ok":true}

    With a PIN, every /api request needs it (header X-Molvane-Pin, or the
    query's `pin`, which is how an event stream sends it); a wrong one gets
    403 and changes nothing, and five wrong ones from an address shut it out
    for a minute. The page itself holds nothing and needs none.

    One thread ("PhonePage") serves every connection without blocking on any:
    it polls non-blocking sockets, keeps each client's input and output, gives
    a request that has not arrived whole in three seconds up, drops an event
    stream whose reader is over a megabyte behind, and never writes to a
    closed socket with a signal. Commands are posted to the session on the
    message thread (RecorderActionQueue); the status is made there 10 times a
    second by a timer and handed over under a spin lock, so many pages cost
    the recorder one status a tick and never the audio.

    Threads: constructed and destroyed on the message thread; the destructor
    returns once the thread has ended (it checks at least every 50 ms).
*/
class PhoneServer final : private juce::Thread,
                          private juce::Timer
{
public:
    static constexpr int maxClients = 64;
    static constexpr int requestTimeoutMs = 3000;
    static constexpr int lingerMs = 1000;
    static constexpr int eventsPerSecond = 10;
    static constexpr size_t maxQueuedBytes = 1 << 20;
    static constexpr int pinFailuresAllowed = 5;
    static constexpr int pinLockoutMs = 60000;

    /** Binds `port` at once; `keptPin` as PhonePin::protect keeps it (empty:
        no PIN). A port that cannot be bound leaves it not serving. */
    PhoneServer (RecorderSession& session, int port, const juce::String& keptPin);
    ~PhoneServer() override;

    bool isServing() const noexcept { return listener >= 0; }

    /** Open event streams; any thread. */
    int eventStreams() const noexcept { return streams.load(); }

private:
    struct Client
    {
        int socket = -1;
        std::string address, input, output;
        juce::uint32 openedMs = 0, lingerUntilMs = 0;
        bool events = false, answered = false, lingering = false;
    };

    struct PinFailures
    {
        int count = 0;
        juce::uint32 lockedUntilMs = 0;
    };

    void run() override;
    void timerCallback() override;

    void pollOnce (juce::uint32 waitMs);
    void accept();
    void receive (Client& client);
    void transmit (Client& client);
    void answer (Client& client, const PhoneRequest& request);
    void answerApi (Client& client, const PhoneRequest& request);
    bool command (const PhoneRequest& request);
    bool pinAccepted (const Client& client, const PhoneRequest& request);
    void sendEvents();
    void closeFinished();
    std::shared_ptr<const std::string> latestStatus() const;

    static void respond (Client& client, const char* status, const char* type, const std::string& body);

    RecorderSession& session;
    RecorderActionQueue actions;
    const juce::String keptPin;
    int listener = -1;
    std::vector<Client> clients; // server thread only
    std::map<std::string, PinFailures> pinFailures; // by address; server thread only
    std::atomic<int> streams { 0 }; // written by the server thread
    mutable juce::SpinLock statusLock;
    std::shared_ptr<const std::string> status; // replaced by the message thread under statusLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneServer)
};
