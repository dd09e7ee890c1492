// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HttpConnections.h"
#include "RecorderActionQueue.h"
#include "session/RemoteSettings.h"

#include <memory>
#include <string_view>

class RecorderSession;

/** Answers the requests of web-remote pages and controllers over HTTP/1.0:
    "/_/1013" records, "/_/1016", "/_/1007" and "/_/40667" stop, "/_/40157" drops a marker
    (with an empty answer, as for any other command), "/_/TRACK" lists the tracks
    and "/_/TRANSPORT" (or any path outside "/_/") gives the transport line.
    One request per connection, answered from what has arrived at the first
    read, always status 200. Its connections are served by HttpConnections
    (thread "ReaperHTTP"), with its limits.

    Threads: constructed and destroyed on the message thread; the answers are
    made on the connections' thread, which reads only the session's published
    picture (RecorderSession::picture, lock-free) and never changes anything:
    commands are posted to the session on the message thread, from the web
    remote.
*/
class ReaperHttpServer final : private HttpConnections::Handler
{
public:
    /** Starts listening at once; a port that cannot be bound leaves the
        recorder without HTTP control. */
    ReaperHttpServer (RecorderSession& session, int port = RemoteSettings::httpPort);

    /** Returns once the connections' thread has ended. */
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

    /** False when the port could not be bound. */
    bool isServing() const { return connections->isServing(); }

private:
    std::optional<HttpConnections::Reply> answer (const std::string& received, const std::string& peer) override;
    static HttpConnections::Reply respond (const juce::String& body);

    static constexpr auto source = RecorderCommand::Source::webRemote;

    const RecorderSession& session;
    RecorderActionQueue actions;
    std::unique_ptr<HttpConnections> connections; // last: its thread calls the members above

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaperHttpServer)
};
