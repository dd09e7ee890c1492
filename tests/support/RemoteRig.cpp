// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteRig.h"
#include "SpawnedProgram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Binds a socket to port 0 on loopback so the system picks a port, reads that port back and closes
// the socket; returns 0 if any step fails.
int freePort (bool udp)
{
    const int socket = ::socket (AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    int port = 0;

    if (socket >= 0 && ::bind (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
        && ::getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        port = ntohs (address.sin_port);

    if (socket >= 0)
        ::close (socket);

    return port;
}

std::string httpExchange (int port, const std::string& request, int timeoutMs)
{
    juce::StreamingSocket socket;

    // Gives up connecting after 2000 ms.
    if (! socket.connect ("127.0.0.1", port, 2000))
        return "<no connection>";

    if (! request.empty())
        socket.write (request.data(), (int) request.size());

    std::string response;
    char buffer[65536];

    // Reads until the server closes (read returns 0), an error occurs, or no data arrives for
    // timeoutMs; each wait starts the timeout afresh.
    while (socket.waitUntilReady (true, timeoutMs) > 0)
    {
        // Without blocking for the full buffer, each read returns whatever has arrived.
        const int n = socket.read (buffer, (int) sizeof (buffer), false);

        if (n <= 0)
            break;

        response.append (buffer, (size_t) n);
    }

    return response;
}

bool waitForHttpServer (int port, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // HTTP/1.0 lets the server close after answering. Only a failed connection repeats the loop;
    // any response, even an empty one, counts as up.
    while (httpExchange (port, "GET / HTTP/1.0\r\n\r\n") == "<no connection>")
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

std::string httpResponse (const std::string& body)
{
    // Content-Length is the body's size in bytes: "ok" gives 2.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: "
           + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool oscSend (int port, const juce::String& address, const juce::StringArray& typedArguments)
{
    // The command line is oscsend, host, port and address, followed by a type string and the
    // values.
    juce::StringArray command { "oscsend", "127.0.0.1", juce::String (port), address };

    if (! typedArguments.isEmpty())
    {
        juce::String types;
        juce::StringArray values;

        // Each argument splits at its first space into type and value, and the types are joined:
        // {"i 1", "s x"} gives "is", then "1" and "x".
        for (const auto& argument : typedArguments)
        {
            types << argument.upToFirstOccurrenceOf (" ", false, false);
            values.add (argument.fromFirstOccurrenceOf (" ", false, false));
        }

        command.add (types);
        command.addArray (values);
    }

    SpawnedProgram program (command);
    // True only if oscsend exits with code 0 within 5 seconds.
    return program.waitForExit (5000) == 0;
}
