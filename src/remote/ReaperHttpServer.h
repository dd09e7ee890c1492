// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecorderActionQueue.h"
#include "session/RemoteSettings.h"

#include <juce_core/juce_core.h>

#include <string_view>

class RecorderEngine;
class RecorderSession;

/** Answers the requests of web-remote pages and controllers over HTTP/1.0:
    "/_/1013" records, "/_/1016", "/_/1007" and "/_/40667" stop, "/_/40157" drops a marker
    (with an empty answer, as for any other command), "/_/TRACK" lists the tracks
    and "/_/TRANSPORT" (or any path outside "/_/") gives the transport line. One
    request per connection, one connection at a time, always status 200.

    Threads: constructed and destroyed on the message thread; run, handleClient
    and the response builders on the "ReaperHTTP" thread, which uses only the
    engine's any-thread getters (atomics and its immutable list of names) and
    never changes anything: transport commands are posted to the session on the
    message thread. The only flag shared with the message thread is JUCE's
    thread-exit request.
*/
class ReaperHttpServer final : private juce::Thread
{
public:
    /** Starts listening at once; a port that cannot be bound ends the thread
        silently and leaves the recorder without HTTP control. */
    ReaperHttpServer (RecorderSession& session, int port = RemoteSettings::httpPort);

    /** Returns only once the server thread has ended: the thread checks the exit
        request at least every 100 ms, also while a client is silent or slow. */
    ~ReaperHttpServer() override;

    /** What a request asks for, from its first line; see route(). */
    enum class Route
    {
        record,
        stop,
        marker,
        tracks,
        transport,
        nothing
    };

    /** The request's target (after the first space of its first line, up to the
        next, trimmed); under "/_/" the command list up to any "?", matched by
        prefix and case-sensitively. Anything outside "/_/" gets the transport. */
    static Route route (std::string_view request);

    juce::String transportResponse() const;
    juce::String trackResponse() const;

    /** False once the thread has ended, for instance because the port was taken. */
    bool isServing() const { return isThreadRunning(); }

private:
    void run() override;
    void handleClient (juce::StreamingSocket& client);
    bool waitForClient (juce::StreamingSocket& client, bool forReading, int timeoutMs);
    void send (juce::StreamingSocket& client, const juce::String& body);
    void finish (juce::StreamingSocket& client);

    const RecorderEngine& engine;
    int port;
    RecorderActionQueue actions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaperHttpServer)
};
