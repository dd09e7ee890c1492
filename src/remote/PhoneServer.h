// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HttpConnections.h"
#include "PhoneRequest.h"
#include "PinGuard.h"
#include "RecorderActionQueue.h"

#include <memory>
#include <optional>
#include <string>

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
    for a minute (PinGuard, which also limits wrong PINs from all addresses
    together). The page itself holds nothing and needs none.

    Its connections are served by HttpConnections (thread "PhonePage"), with
    its limits. Commands are posted to the session on the message thread
    (RecorderActionQueue); the status is written on the connections' thread
    from the session's published picture (lock-free), once per new picture,
    so many pages cost the recorder nothing beyond the picture it makes
    anyway, and never the audio.

    Threads: constructed and destroyed on the message thread; the handler's
    calls and the PIN failures belong to the connections' thread.
*/
class PhoneServer final : private HttpConnections::Handler
{
public:
    static constexpr int maxClients = HttpConnections::maxClients;

    /** Binds `port` at once; `keptPin` as PhonePin::protect keeps it (empty:
        no PIN). A port that cannot be bound leaves it not serving. */
    PhoneServer (RecorderSession& session, int port, const juce::String& keptPin);
    ~PhoneServer() override;

    bool isServing() const noexcept { return connections->isServing(); }

    /** Test hook: open event streams; any thread. */
    int eventStreams() const noexcept { return connections->eventStreams(); }

private:
    std::optional<HttpConnections::Reply> answer (const std::string& received, const std::string& peer) override;
    std::string streamEvent() override;
    HttpConnections::Reply answerApi (const PhoneRequest& request, const std::string& peer);
    bool command (const PhoneRequest& request);
    bool pinAccepted (const PhoneRequest& request, const std::string& peer);
    const std::string& latestStatus();

    static HttpConnections::Reply respond (const char* status, const char* type, const std::string& body, const std::string& extraHeaders = {});

    static constexpr auto source = RecorderCommand::Source::phonePage;

    const RecorderSession& session;
    RecorderActionQueue actions;
    const juce::String keptPin;
    PinGuard pinGuard; // connections' thread only
    std::string status; // the newest picture as JSON; connections' thread only
    juce::int64 statusSerial = -1; // the picture it was written from
    std::unique_ptr<HttpConnections> connections; // last: its thread calls the members above

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneServer)
};
