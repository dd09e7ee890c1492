// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpConnections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace
{
// Serves HTTP from one low-priority thread on a nonblocking listening socket, with every client
// held in `clients` and touched only by that thread and, after it has stopped, by the destructor.
// run loops: pollOnce waits on the listener and each client, receive gathers a request and asks
// the handler for its reply, transmit drains queued output, sendEvents appends one stream event to
// each streaming client on a fixed tick, and closeFinished half-closes, times out and removes
// connections. Closing only marks a socket -1; removal happens in closeFinished alone, so
// references stay valid within a pass. pollSliceMs caps each wait, so the loop notices a stop
// request and timeouts within about this long.
constexpr int pollSliceMs = 50;
constexpr size_t readChunk = 4096;

juce::uint32 nowMs()
{
    return juce::Time::getMillisecondCounter();
}

// Wrap-safe: the difference is read as signed, so with now 5 and deadline 0xFFFFFFF0 the
// difference is 21 and the deadline counts as reached across the counter's wrap.
bool reached (juce::uint32 now, juce::uint32 deadline)
{
    return (juce::int32) (now - deadline) >= 0;
}

bool wouldBlock()
{
    // EINTR is taken like EAGAIN: the socket is tried again on a later poll.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

int listenOn (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (s < 0)
        return -1;

    // Lets a restart bind the port while old connections are still in TIME_WAIT; a failure here is
    // ignored.
    const int yes = 1;
    ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    address.sin_port = htons ((uint16_t) port);

    // On failure the listener is -1, and the constructor starts no thread for it.
    if (::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (s, HttpConnections::listenBacklog) != 0)
    {
        ::close (s);
        return -1;
    }

    return s;
}
} // namespace

HttpConnections::HttpConnections (const juce::String& name, int port, Handler& h)
    : juce::Thread (name), handler (h), listener (listenOn (port))
{
    if (isServing())
        startThread (juce::Thread::Priority::low);
}

HttpConnections::~HttpConnections()
{
    // The thread is stopped with no time limit before the clients are closed, so nothing else
    // touches them meanwhile.
    signalThreadShouldExit();
    stopThread (-1);

    for (auto& client : clients)
        hangUp (client);

    if (listener >= 0)
        ::close (listener);
}

void HttpConnections::run()
{
    const auto interval = (juce::uint32) (1000 / eventsPerSecond);
    auto nextEvents = nowMs() + interval;

    while (! threadShouldExit())
    {
        const auto now = nowMs();
        // Waits until the next event tick, but never longer than one slice; a tick already due
        // polls without waiting.
        pollOnce (reached (now, nextEvents) ? 0 : juce::jmin ((juce::uint32) pollSliceMs, nextEvents - now));

        if (reached (nowMs(), nextEvents))
        {
            sendEvents();
            nextEvents += interval;

            // Restarting the schedule from now avoids a burst of catch-up events after a long
            // stall.
            if (reached (nowMs(), nextEvents)) // far behind: start again from now
                nextEvents = nowMs() + interval;
        }

        closeFinished();
        // Published for other threads: how many clients are streaming events.
        streams.store ((int) std::count_if (clients.begin(), clients.end(), [] (const Client& c)
                                            { return c.stream; }));
    }
}

void HttpConnections::pollOnce (juce::uint32 waitMs)
{
    std::vector<pollfd> fds;
    // At maxClients the listener is not polled, so new connections wait in the kernel's backlog.
    fds.push_back ({ listener, (short) (clients.size() < (size_t) maxClients ? POLLIN : 0), 0 });

    for (const auto& client : clients)
        fds.push_back ({ client.socket, (short) ((client.answered && ! client.lingering && ! client.stream ? 0 : POLLIN) | (client.output.empty() ? 0 : POLLOUT)), 0 });

    if (::poll (fds.data(), (nfds_t) fds.size(), (int) waitMs) <= 0)
        return;

    // Clients first, by index: accepting appends to the list.
    for (size_t i = 0; i < clients.size(); ++i)
    {
        // fds[i + 1] belongs to clients[i]: fds were built in this order, and accept, which
        // appends, runs after the loop.
        const auto events = fds[i + 1].revents;

        if ((events & (POLLIN | POLLHUP | POLLERR)) != 0)
            receive (clients[i]);

        // receive may just have closed this client.
        if ((events & POLLOUT) != 0 && clients[i].socket >= 0)
            transmit (clients[i]);
    }

    if ((fds[0].revents & POLLIN) != 0)
        accept();
}

void HttpConnections::accept()
{
    sockaddr_in peer {};
    socklen_t size = sizeof (peer);
    const int s = ::accept4 (listener, reinterpret_cast<sockaddr*> (&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);

    if (s < 0)
        return;

    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop (AF_INET, &peer.sin_addr, text, sizeof (text));

    // Counts live, non-lingering connections from the same address; one over the limit gets a
    // fixed 503, sent once without waiting, and is never added.
    if (std::count_if (clients.begin(), clients.end(), [&text] (const Client& c)
                       { return c.socket >= 0 && ! c.lingering && c.peer == text; })
        >= maxClientsPerAddress)
    {
        static constexpr char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        [[maybe_unused]] const auto sent = ::send (s, busy, sizeof (busy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close (s);
        return;
    }

    Client client;
    client.socket = s;
    client.peer = text;
    client.openedMs = nowMs();
    clients.push_back (std::move (client));
}

// Reads what has arrived and asks the handler once it may be answered. A
// closed or failed connection is closed here (removed by closeFinished).
void HttpConnections::receive (Client& client)
{
    char buffer[readChunk];
    const auto n = ::recv (client.socket, buffer, sizeof (buffer), 0);

    if (n == 0 || (n < 0 && ! wouldBlock()))
    {
        hangUp (client);
        return;
    }

    if (n < 0 || client.answered)
        return; // what follows an answer is read and dropped

    // Input is capped at one byte past maxRequestBytes, just enough to tell an oversized request.
    client.input.append (buffer, (size_t) std::min ((size_t) n, maxRequestBytes + 1 - client.input.size()));

    // The handler sees the whole input on every arrival and gives nothing until it can answer.
    if (auto reply = handler.answer (client.input, client.peer))
    {
        client.output += reply->bytes;
        client.stream = reply->stream;
        client.answered = true;
    }
    else if (client.input.size() > maxRequestBytes)
    {
        hangUp (client); // the handler takes no more: it had its chance to refuse
    }
}

void HttpConnections::transmit (Client& client)
{
    // A partial send keeps the unsent rest for the next POLLOUT.
    const auto n = ::send (client.socket, client.output.data(), client.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);

    if (n > 0)
        client.output.erase (0, (size_t) n);
    else if (n < 0 && ! wouldBlock())
        hangUp (client);
}

void HttpConnections::sendEvents()
{
    if (std::none_of (clients.begin(), clients.end(), [] (const Client& c)
                      { return c.stream && c.socket >= 0; }))
        return;

    // One event is built per tick and queued to every streaming client.
    const auto event = handler.streamEvent();

    for (auto& client : clients)
    {
        if (! client.stream || client.socket < 0)
            continue;

        // A streaming client too slow to drain its queue is dropped rather than let it grow
        // without bound.
        if (client.output.size() > maxQueuedBytes)
            hangUp (client);
        else
            client.output += event;
    }
}

// An answered request is ended with a half-close once its answer is out, and
// whatever else the client sends is read and dropped for a moment, so that
// closing with unread input never resets the connection before the client
// has the answer. A request that has not arrived whole in time is dropped.
void HttpConnections::closeFinished()
{
    const auto now = nowMs();

    for (auto& client : clients)
    {
        // Streams neither linger nor time out here; they end only when hung up.
        if (client.socket < 0 || client.stream)
            continue;

        if (client.answered && client.output.empty() && ! client.lingering)
        {
            ::shutdown (client.socket, SHUT_WR);
            client.lingering = true;
            client.lingerUntilMs = now + (juce::uint32) lingerMs;
        }

        // A request must arrive whole within requestTimeoutMs of being accepted.
        const bool expired = client.lingering ? reached (now, client.lingerUntilMs)
                                              : reached (now, client.openedMs + (juce::uint32) requestTimeoutMs);

        if (expired)
            hangUp (client);
    }

    // The only place closed clients leave the list.
    clients.erase (std::remove_if (clients.begin(), clients.end(), [] (const Client& c)
                                   { return c.socket < 0; }),
                   clients.end());
}

void HttpConnections::hangUp (Client& client)
{
    if (client.socket >= 0)
        ::close (client.socket);

    // -1 marks the client closed; hanging up again does nothing.
    client.socket = -1;
}
