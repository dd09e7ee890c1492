// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecorderActionQueue.h"

#include <juce_core/juce_core.h>

#include <string_view>

class RecorderEngine;
class RecorderComponent;

/** Answers the requests of web-remote pages and controllers over HTTP/1.0:
    "/_/1013" records, "/_/1016" and "/_/1007" stop, "/_/TRACK" lists the tracks
    and "/_/TRANSPORT" (or any path outside "/_/") gives the transport line. One
    request per connection, one connection at a time, always status 200.

    Threads: constructed and destroyed on the message thread; run, handleClient
    and the response builders on the "ReaperHTTP" thread, which reads the
    engine's atomics and project names and never changes the engine: transport
    commands are posted to the message thread. The only flag shared with the
    message thread is JUCE's thread-exit request.
*/
class ReaperHttpServer final : private juce::Thread
{
public:
    /** Starts listening at once; a port that cannot be bound ends the thread
        silently and leaves the recorder without HTTP control. */
    ReaperHttpServer (RecorderEngine& engine, RecorderComponent& recorder, int port);

    /** Returns only once the server thread has ended: the thread checks the exit
        request at least every 100 ms, also while a client is silent or slow. */
    ~ReaperHttpServer() override;

    /** What a request asks for, from its first line; see route(). */
    enum class Route
    {
        record,
        stop,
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

    RecorderEngine& engine;
    RecorderComponent& recorder;
    int port;
    RecorderActionQueue actions { recorder };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaperHttpServer)
};
