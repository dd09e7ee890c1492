// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaperHttpServer.h"
#include "session/RecorderSession.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace
{
constexpr int slicedWaitMs = 100;
constexpr int clientTimeoutMs = 2000;
constexpr int lingerMs = 1000;
constexpr int requestBufferSize = 4096;

bool isBlank (char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmed (std::string_view text)
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);

    return text;
}

bool startsWith (std::string_view text, std::string_view prefix)
{
    return text.substr (0, prefix.size()) == prefix;
}
} // namespace

ReaperHttpServer::ReaperHttpServer (RecorderSession& session, int p)
    : juce::Thread ("ReaperHTTP"), engine (session.getEngine()), port (p), actions (session)
{
    startThread (juce::Thread::Priority::low);
}

ReaperHttpServer::~ReaperHttpServer()
{
    // Every wait of the thread is sliced to check this request, so waiting
    // without a limit is bounded; a forced kill would leave sockets and
    // possibly JUCE's internals in an unknown state.
    signalThreadShouldExit();
    stopThread (-1);
}

//==============================================================================
ReaperHttpServer::Route ReaperHttpServer::route (std::string_view request)
{
    const auto lineEnd = request.find ("\r\n");
    const auto line = request.substr (0, lineEnd);
    const auto firstSpace = line.find (' ');
    auto target = firstSpace == std::string_view::npos ? std::string_view() : line.substr (firstSpace + 1);
    target = trimmed (target.substr (0, target.find (' ')));

    if (! startsWith (target, "/_/"))
        return Route::transport;

    auto commands = target.substr (3);
    commands = commands.substr (0, commands.find ('?'));

    // The list is not split: "TRANSPORT;TRACK" is the transport alone.
    if (startsWith (commands, "1013"))
        return Route::record;

    // 40667 is "stop, keeping what was recorded" to pages made for this format.
    if (startsWith (commands, "1016") || startsWith (commands, "1007") || startsWith (commands, "40667"))
        return Route::stop;

    if (startsWith (commands, "40157"))
        return Route::marker;

    if (startsWith (commands, "TRACK"))
        return Route::tracks;

    if (startsWith (commands, "TRANSPORT"))
        return Route::transport;

    return Route::nothing;
}

juce::String ReaperHttpServer::transportResponse() const
{
    const bool recording = engine.isRecording();
    return "TRANSPORT\t" + juce::String (recording ? 5 : 0) + "\t" + juce::String (engine.getRecordingSeconds(), 3, false) + "\t120.000\t4\t4\n";
}

juce::String ReaperHttpServer::trackResponse() const
{
    juce::String lines;
    const int count = engine.trackCount();

    for (int slot = 0; slot < count; ++slot)
        lines << "TRACK\t" << (slot + 1) << "\t" << engine.getTrackName (slot) << "\t" << (engine.isArmed (slot) ? 64 : 0) << "\n";

    return lines;
}

//==============================================================================
void ReaperHttpServer::run()
{
    juce::StreamingSocket listener;

    if (! listener.createListener (port, {}))
        return;

    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, slicedWaitMs) <= 0)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
        {
            handleClient (*client);
            client->close();
        }
    }

    listener.close();
}

void ReaperHttpServer::handleClient (juce::StreamingSocket& client)
{
    if (! waitForClient (client, true, clientTimeoutMs))
        return;

    // One read of what has arrived; the rest of a long or slow request is never
    // looked at. The zeroed buffer keeps a final zero after 4095 bytes.
    char request[requestBufferSize] = {};

    if (client.read (request, requestBufferSize - 1, false) <= 0)
        return;

    switch (route ({ request, std::strlen (request) }))
    {
        case Route::record:
            actions.post ([] (RecorderSession& session)
                          { session.startTake(); });
            send (client, {});
            break;
        case Route::stop:
            actions.post ([] (RecorderSession& session)
                          { session.stopTake(); });
            send (client, {});
            break;
        case Route::marker:
            actions.post ([] (RecorderSession& session)
                          { session.addMarker(); });
            send (client, {});
            break;
        case Route::tracks:
            send (client, trackResponse());
            break;
        case Route::transport:
            send (client, transportResponse());
            break;
        case Route::nothing:
            send (client, {});
            break;
    }

    finish (client);
}

bool ReaperHttpServer::waitForClient (juce::StreamingSocket& client, bool forReading, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // In slices, so that an exit request is seen while a client is silent or slow.
    while (! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
    {
        const int ready = client.waitUntilReady (forReading, slicedWaitMs);

        if (ready != 0)
            return ready > 0;
    }

    return false;
}

void ReaperHttpServer::send (juce::StreamingSocket& client, const juce::String& body)
{
    const auto response = ("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: "
                           + juce::String ((juce::int64) body.getNumBytesAsUTF8())
                           + "\r\nConnection: close\r\n\r\n" + body)
                              .toStdString();

    // MSG_NOSIGNAL: a client that has gone away must fail this write, not raise
    // SIGPIPE, which would end the whole program. The socket is non-blocking after
    // the read, so a response larger than the socket's buffer goes out in pieces,
    // as long as the client keeps taking them.
    size_t sent = 0;

    while (sent < response.size())
    {
        const auto n = ::send (client.getRawSocketHandle(), response.data() + sent, response.size() - sent, MSG_NOSIGNAL);

        if (n > 0)
            sent += (size_t) n;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && waitForClient (client, false, clientTimeoutMs))
            continue;
        else
            return;
    }
}

void ReaperHttpServer::finish (juce::StreamingSocket& client)
{
    // Closing a socket with unread input makes the system reset the connection,
    // and a reset can destroy the answer before the client has read it. So the
    // answer is ended with a half-close and what else the client sends (the rest
    // of a long request) is read and dropped until it closes, for a short while.
    ::shutdown (client.getRawSocketHandle(), SHUT_WR);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lingerMs;
    char discarded[requestBufferSize];

    while (juce::Time::getMillisecondCounter() < deadline
           && waitForClient (client, true, (int) (deadline - juce::Time::getMillisecondCounter()))
           && client.read (discarded, (int) sizeof (discarded), false) > 0)
    {
    }
}
