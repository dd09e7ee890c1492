// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaperHttpServer.h"
#include "session/RecorderSession.h"

#include <cstring>

namespace
{
bool isBlank (char c)
{
    // Space, and the ASCII controls from tab to carriage return: tab, line feed, vertical tab,
    // form feed and CR.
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
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal and
    // gives false.
    return text.substr (0, prefix.size()) == prefix;
}
} // namespace

ReaperHttpServer::ReaperHttpServer (RecorderSession& s, int port)
    : session (s), actions (s)
{
    JUCE_ASSERT_MESSAGE_THREAD
    connections = std::make_unique<HttpConnections> ("ReaperHTTP", port, static_cast<HttpConnections::Handler&> (*this));
}

// The connections' thread goes first: nothing calls this handler afterwards.
ReaperHttpServer::~ReaperHttpServer()
{
    connections.reset();
}

//==============================================================================
ReaperHttpServer::Route ReaperHttpServer::route (std::string_view request)
{
    // With no CRLF, find gives npos and the whole request is taken as the line.
    const auto lineEnd = request.find ("\r\n");
    const auto line = request.substr (0, lineEnd);
    const auto firstSpace = line.find (' ');
    // A line with no space gives an empty target, which fails the "/_/" test below and so gets the
    // transport.
    auto target = firstSpace == std::string_view::npos ? std::string_view() : line.substr (firstSpace + 1);
    // The target ends at the next space, so "GET /_/1013 HTTP/1.0" gives "/_/1013"; with no second
    // space, the rest of the line is taken.
    target = trimmed (target.substr (0, target.find (' ')));

    if (! startsWith (target, "/_/"))
        return Route::transport;

    // Drops the three characters of "/_/" and then any query.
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

    // An unknown command under "/_/" gets the same empty 200 answer as a command.
    return Route::nothing;
}

juce::String ReaperHttpServer::transportResponse() const
{
    // A single picture is read, so the state and the time come from the same moment.
    const auto picture = session.picture();
    // The seconds are written with three decimals and no exponent; the rest of the line is fixed
    // text.
    return "TRANSPORT\t" + juce::String (picture->isRecording() ? 5 : 0) + "\t" + juce::String (picture->seconds, 3, false) + "\t120.000\t4\t4\n";
}

juce::String ReaperHttpServer::trackResponse() const
{
    juce::String lines;

    // One tab-separated line per track, in the picture's order, each ended by a newline.
    for (const auto& track : session.picture()->tracks)
        lines << "TRACK\t" << track.number << "\t" << track.name << "\t" << (track.armed ? 64 : 0) << "\n";

    return lines;
}

//==============================================================================
// The first piece of a request is answered; what follows it is dropped. The
// request ends at a zero byte, as a C string does.
std::optional<HttpConnections::Reply> ReaperHttpServer::answer (const std::string& received, const std::string&)
{
    // A command is only posted here: the reply goes out at once and does not wait for the session
    // to run it.
    switch (route ({ received.c_str(), std::strlen (received.c_str()) }))
    {
        case Route::record:
            actions.post (RecorderCommand::start (source));
            break;
        case Route::stop:
            actions.post (RecorderCommand::stop (source));
            break;
        case Route::marker:
            actions.post (RecorderCommand::marker (source));
            break;
        case Route::tracks:
            return respond (trackResponse());
        case Route::transport:
            return respond (transportResponse());
        case Route::nothing:
            break;
    }

    // Commands and unknown routes share this empty answer.
    return respond ({});
}

HttpConnections::Reply ReaperHttpServer::respond (const juce::String& body)
{
    // Content-Length counts the body's UTF-8 bytes, not its characters, so track names that are
    // not ASCII still give the right length.
    return { ("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: "
              + juce::String ((juce::int64) body.getNumBytesAsUTF8())
              + "\r\nConnection: close\r\n\r\n" + body)
                 .toStdString(),
             false };
}
