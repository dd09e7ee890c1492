// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhoneServer.h"
#include "PhonePage.h"
#include "PhoneStatus.h"
#include "session/PhonePin.h"
#include "session/RecorderSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace
{
constexpr int pollSliceMs = 50;
constexpr size_t readChunk = 4096;
constexpr size_t pinFailureAddressesKept = 1024;

juce::uint32 nowMs()
{
    return juce::Time::getMillisecondCounter();
}

bool reached (juce::uint32 now, juce::uint32 deadline)
{
    return (juce::int32) (now - deadline) >= 0;
}

int listenOn (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (s < 0)
        return -1;

    const int yes = 1;
    ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    address.sin_port = htons ((uint16_t) port);

    if (::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (s, 16) != 0)
    {
        ::close (s);
        return -1;
    }

    return s;
}

// A command's track and state from the query: "armed" is 1 or 0, "track" a
// track's number from 1.
std::optional<bool> armedParameter (const PhoneRequest& request)
{
    const auto armed = request.parameter ("armed");

    if (armed != "0" && armed != "1")
        return {};

    return armed == "1";
}
} // namespace

PhoneServer::PhoneServer (RecorderSession& s, int port, const juce::String& pin)
    : juce::Thread ("PhonePage"), session (s), actions (s), keptPin (pin), listener (listenOn (port))
{
    JUCE_ASSERT_MESSAGE_THREAD

    timerCallback();

    if (isServing())
    {
        startTimerHz (eventsPerSecond);
        startThread (juce::Thread::Priority::low);
    }
}

PhoneServer::~PhoneServer()
{
    stopTimer();
    signalThreadShouldExit();
    stopThread (-1);

    for (auto& client : clients)
        ::close (client.socket);

    if (listener >= 0)
        ::close (listener);
}

void PhoneServer::timerCallback()
{
    auto latest = std::make_shared<const std::string> (PhoneStatus::toJson (session));
    const juce::SpinLock::ScopedLockType sl (statusLock);
    status = std::move (latest);
}

std::shared_ptr<const std::string> PhoneServer::latestStatus() const
{
    const juce::SpinLock::ScopedLockType sl (statusLock);
    return status;
}

//==============================================================================
void PhoneServer::run()
{
    const auto interval = (juce::uint32) (1000 / eventsPerSecond);
    auto nextEvents = nowMs() + interval;

    while (! threadShouldExit())
    {
        const auto now = nowMs();
        pollOnce (reached (now, nextEvents) ? 0 : juce::jmin ((juce::uint32) pollSliceMs, nextEvents - now));

        if (reached (nowMs(), nextEvents))
        {
            sendEvents();
            nextEvents += interval;

            if (reached (nowMs(), nextEvents)) // far behind: start again from now
                nextEvents = nowMs() + interval;
        }

        closeFinished();
        streams.store ((int) std::count_if (clients.begin(), clients.end(), [] (const Client& c)
                                            { return c.events; }));
    }
}

void PhoneServer::pollOnce (juce::uint32 waitMs)
{
    std::vector<pollfd> fds;
    fds.push_back ({ listener, (short) (clients.size() < (size_t) maxClients ? POLLIN : 0), 0 });

    for (const auto& client : clients)
        fds.push_back ({ client.socket, (short) ((client.answered && ! client.lingering && ! client.events ? 0 : POLLIN) | (client.output.empty() ? 0 : POLLOUT)), 0 });

    if (::poll (fds.data(), (nfds_t) fds.size(), (int) waitMs) <= 0)
        return;

    // Clients first, by index: accepting appends to the list.
    for (size_t i = 0; i < clients.size(); ++i)
    {
        const auto events = fds[i + 1].revents;

        if ((events & (POLLIN | POLLHUP | POLLERR)) != 0)
            receive (clients[i]);

        if ((events & POLLOUT) != 0 && clients[i].socket >= 0)
            transmit (clients[i]);
    }

    if ((fds[0].revents & POLLIN) != 0)
        accept();
}

void PhoneServer::accept()
{
    sockaddr_in peer {};
    socklen_t size = sizeof (peer);
    const int s = ::accept4 (listener, reinterpret_cast<sockaddr*> (&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);

    if (s < 0)
        return;

    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop (AF_INET, &peer.sin_addr, text, sizeof (text));

    Client client;
    client.socket = s;
    client.address = text;
    client.openedMs = nowMs();
    clients.push_back (std::move (client));
}

// Reads what has arrived; a request that is whole is answered once. A closed
// or failed connection is closed here (socket -1; removed by closeFinished).
void PhoneServer::receive (Client& client)
{
    char buffer[readChunk];
    const auto n = ::recv (client.socket, buffer, sizeof (buffer), 0);

    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
    {
        ::close (client.socket);
        client.socket = -1;
        return;
    }

    if (n < 0 || client.answered)
        return; // what follows an answer is read and dropped

    client.input.append (buffer, (size_t) n);
    const auto request = PhoneRequest::parse (client.input);

    switch (request.state)
    {
        case PhoneRequest::State::incomplete:
            return;
        case PhoneRequest::State::bad:
            respond (client, "400 Bad Request", "application/json", R"({"error":"bad request"})");
            return;
        case PhoneRequest::State::tooLarge:
            respond (client, "413 Content Too Large", "application/json", R"({"error":"too large"})");
            return;
        case PhoneRequest::State::complete:
            answer (client, request);
            return;
    }
}

void PhoneServer::transmit (Client& client)
{
    const auto n = ::send (client.socket, client.output.data(), client.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);

    if (n > 0)
        client.output.erase (0, (size_t) n);
    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
    {
        ::close (client.socket);
        client.socket = -1;
    }
}

//==============================================================================
void PhoneServer::answer (Client& client, const PhoneRequest& request)
{
    if (request.method != "GET" && request.method != "POST")
        respond (client, "405 Method Not Allowed", "application/json", R"({"error":"method"})");
    else if (request.method == "GET" && (request.path == "/" || request.path == "/index.html"))
        respond (client, "200 OK", "text/html; charset=utf-8", PhonePage::html);
    else if (request.path.rfind ("/api/", 0) == 0)
        answerApi (client, request);
    else
        respond (client, "404 Not Found", "application/json", R"({"error":"not found"})");
}

void PhoneServer::answerApi (Client& client, const PhoneRequest& request)
{
    if (! pinAccepted (client, request))
    {
        respond (client, "403 Forbidden", "application/json", R"({"error":"PIN"})");
        return;
    }

    const auto current = latestStatus();

    if (request.method == "GET" && request.path == "/api/status")
    {
        respond (client, "200 OK", "application/json", *current);
    }
    else if (request.method == "GET" && request.path == "/api/events")
    {
        // No length: the stream ends when either side closes it.
        client.output += "HTTP/1.1 200 OK\r\nServer: Molvane\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nX-Accel-Buffering: no\r\nConnection: close\r\n\r\n";
        client.output += "retry: 1000\n\ndata: " + *current + "\n\n";
        client.answered = true;
        client.events = true;
    }
    else if (request.method == "POST" && command (request))
    {
        respond (client, "200 OK", "application/json", R"({"ok":true})");
    }
    else
    {
        respond (client, "404 Not Found", "application/json", R"({"error":"not found"})");
    }
}

// Posted to the session as they arrive; false for a command it does not know
// or whose parameters are not what it takes.
bool PhoneServer::command (const PhoneRequest& request)
{
    const auto& path = request.path;

    if (path == "/api/record")
        actions.post ([] (RecorderSession& s)
                      { s.startTake(); });
    else if (path == "/api/stop")
        actions.post ([] (RecorderSession& s)
                      { s.stopTake(); });
    else if (path == "/api/marker")
        actions.post ([name = juce::String::fromUTF8 (request.parameter ("name").c_str())] (RecorderSession& s)
                      { s.addMarker (name); });
    else if (const auto armed = armedParameter (request); path == "/api/arm-all" && armed.has_value())
        actions.post ([on = *armed] (RecorderSession& s)
                      { s.armAll (on); });
    else if (const int track = juce::String (request.parameter ("track")).getIntValue(); path == "/api/arm" && armed.has_value() && track >= 1)
        actions.post ([slot = track - 1, on = *armed] (RecorderSession& s)
                      { s.setArmed (slot, on); });
    else
        return false;

    return true;
}

bool PhoneServer::pinAccepted (const Client& client, const PhoneRequest& request)
{
    if (keptPin.isEmpty())
        return true;

    auto& failures = pinFailures[client.address];

    if (failures.count >= pinFailuresAllowed && ! reached (nowMs(), failures.lockedUntilMs))
        return false;

    const auto& given = request.pinHeader.empty() ? request.parameter ("pin") : request.pinHeader;

    if (PhonePin::matches (keptPin, juce::String::fromUTF8 (given.c_str())))
    {
        pinFailures.erase (client.address);
        return true;
    }

    if (pinFailures.size() > pinFailureAddressesKept)
        pinFailures.clear();

    if (++failures.count >= pinFailuresAllowed)
        failures.lockedUntilMs = nowMs() + (juce::uint32) pinLockoutMs;

    return false;
}

void PhoneServer::respond (Client& client, const char* statusLine, const char* type, const std::string& body)
{
    client.output += std::string ("HTTP/1.1 ") + statusLine + "\r\nServer: Molvane\r\nContent-Type: " + type
                     + "\r\nContent-Length: " + std::to_string (body.size())
                     + "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY"
                       "\r\nContent-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'"
                       "\r\nConnection: close\r\n\r\n"
                     + body;
    client.answered = true;
}

//==============================================================================
void PhoneServer::sendEvents()
{
    const auto current = latestStatus();

    for (auto& client : clients)
    {
        if (! client.events || client.socket < 0)
            continue;

        if (client.output.size() > maxQueuedBytes)
        {
            ::close (client.socket);
            client.socket = -1;
            continue;
        }

        client.output += "data: " + *current + "\n\n";
    }
}

// An answered request is ended with a half-close once its answer is out, and
// whatever else the client sends is read and dropped for a moment, so that
// closing with unread input never resets the connection before the client
// has the answer. A request that has not arrived whole in time is dropped.
void PhoneServer::closeFinished()
{
    const auto now = nowMs();

    for (auto& client : clients)
    {
        if (client.socket < 0 || client.events)
            continue;

        if (client.answered && client.output.empty() && ! client.lingering)
        {
            ::shutdown (client.socket, SHUT_WR);
            client.lingering = true;
            client.lingerUntilMs = now + (juce::uint32) lingerMs;
        }

        const bool expired = client.lingering ? reached (now, client.lingerUntilMs)
                                              : reached (now, client.openedMs + (juce::uint32) requestTimeoutMs);

        if (expired)
        {
            ::close (client.socket);
            client.socket = -1;
        }
    }

    clients.erase (std::remove_if (clients.begin(), clients.end(), [] (const Client& c)
                                   { return c.socket < 0; }),
                   clients.end());
}
