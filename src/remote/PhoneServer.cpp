// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhoneServer.h"
#include "PhonePage.h"
#include "PhoneStatus.h"
#include "session/PhonePin.h"
#include "session/RecorderSession.h"

namespace
{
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
    : session (s), actions (s), keptPin (pin)
{
    JUCE_ASSERT_MESSAGE_THREAD
    connections = std::make_unique<HttpConnections> ("PhonePage", port, static_cast<HttpConnections::Handler&> (*this));
}

// The connections' thread goes first: nothing calls this handler afterwards.
PhoneServer::~PhoneServer()
{
    connections.reset();
}

// Written anew only when the session has made a new picture, however many
// pages read it.
const std::string& PhoneServer::latestStatus()
{
    const auto picture = session.picture();

    if (picture->serial != statusSerial)
    {
        status = PhoneStatus::toJson (*picture);
        statusSerial = picture->serial;
    }

    return status;
}

std::string PhoneServer::streamEvent()
{
    return "data: " + latestStatus() + "\n\n";
}

//==============================================================================
std::optional<HttpConnections::Reply> PhoneServer::answer (const std::string& received, const std::string& peer)
{
    const auto request = PhoneRequest::parse (received);

    switch (request.state)
    {
        case PhoneRequest::State::incomplete:
            return std::nullopt;
        case PhoneRequest::State::bad:
            return respond ("400 Bad Request", "application/json", R"({"error":"bad request"})");
        case PhoneRequest::State::tooLarge:
            return respond ("413 Content Too Large", "application/json", R"({"error":"too large"})");
        case PhoneRequest::State::complete:
            break;
    }

    if (request.method != "GET" && request.method != "POST")
        return respond ("405 Method Not Allowed", "application/json", R"({"error":"method"})");

    if (request.method == "GET" && (request.path == "/" || request.path == "/index.html"))
        return respond ("200 OK", "text/html; charset=utf-8", PhonePage::html);

    if (request.path.rfind ("/api/", 0) == 0)
        return answerApi (request, peer);

    return respond ("404 Not Found", "application/json", R"({"error":"not found"})");
}

// A phone shut out is told how long it must wait, so that it does not take
// the right PIN for a wrong one; the wrong PIN that shuts it out is told as such.
HttpConnections::Reply PhoneServer::answerApi (const PhoneRequest& request, const std::string& peer)
{
    if (const auto waitMs = keptPin.isEmpty() ? 0 : pinGuard.lockoutLeftMs (peer, juce::Time::getMillisecondCounter()); waitMs > 0)
    {
        const auto seconds = std::to_string ((waitMs + 999) / 1000);
        return respond ("429 Too Many Requests", "application/json", R"({"error":"wait","seconds":)" + seconds + "}", "Retry-After: " + seconds + "\r\n");
    }

    if (! pinAccepted (request, peer))
        return respond ("403 Forbidden", "application/json", R"({"error":"PIN"})");

    if (request.method == "GET" && request.path == "/api/status")
        return respond ("200 OK", "application/json", latestStatus());

    // No length: the stream ends when either side closes it.
    if (request.method == "GET" && request.path == "/api/events")
        return { "HTTP/1.1 200 OK\r\nServer: Molvane\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nX-Accel-Buffering: no\r\nConnection: close\r\n\r\n"
                 "retry: 1000\n\n"
                     + streamEvent(),
                 true };

    if (request.method == "POST" && command (request))
        return respond ("200 OK", "application/json", R"({"ok":true})");

    return respond ("404 Not Found", "application/json", R"({"error":"not found"})");
}

// Posted to the session as they arrive; false for a command it does not know
// or whose parameters are not what it takes.
bool PhoneServer::command (const PhoneRequest& request)
{
    const auto& path = request.path;

    if (path == "/api/record")
        actions.post (RecorderCommand::start (source));
    else if (path == "/api/stop")
        actions.post (RecorderCommand::stop (source));
    else if (path == "/api/marker")
        actions.post (RecorderCommand::marker (source, juce::String::fromUTF8 (request.parameter ("name").c_str())));
    else if (const auto armed = armedParameter (request); path == "/api/arm-all" && armed.has_value())
        actions.post (RecorderCommand::armAll (source, *armed));
    else if (const int track = juce::String (request.parameter ("track")).getIntValue(); path == "/api/arm" && armed.has_value() && track >= 1)
        actions.post (RecorderCommand::arm (source, track - 1, *armed));
    else
        return false;

    return true;
}

bool PhoneServer::pinAccepted (const PhoneRequest& request, const std::string& peer)
{
    if (keptPin.isEmpty())
        return true;

    const auto& given = request.pinHeader.empty() ? request.parameter ("pin") : request.pinHeader;
    return pinGuard.admit (
        peer, [&]
        { return PhonePin::matches (keptPin, juce::String::fromUTF8 (given.c_str())); },
        juce::Time::getMillisecondCounter());
}

HttpConnections::Reply PhoneServer::respond (const char* statusLine, const char* type, const std::string& body, const std::string& extraHeaders)
{
    return { std::string ("HTTP/1.1 ") + statusLine + "\r\nServer: Molvane\r\n" + extraHeaders + "Content-Type: " + type
                 + "\r\nContent-Length: " + std::to_string (body.size())
                 + "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY"
                   "\r\nContent-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'"
                   "\r\nConnection: close\r\n\r\n"
                 + body,
             false };
}
