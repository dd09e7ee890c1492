// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/PhoneServer.h"
#include "session/PhonePin.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/RemoteRig.h"
#include "support/SpawnedProgram.h"
#include "support/TakeSteps.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const int port = freePort();
using State = PhoneRequest::State;

struct PhoneRig : RemoteRig
{
    explicit PhoneRig (const juce::String& pin = {})
        : RemoteRig (ProjectDef::makeDefault (8)),
          server (std::make_unique<PhoneServer> (session, port, PhonePin::protect (pin)))
    {
        EXPECT_TRUE (server->isServing());
    }

    std::unique_ptr<PhoneServer> server;
};

/** Status line, headers and body of one exchange; the body checked against
    Content-Length (an answer without one is cut at the close). */
struct Answer
{
    int status = 0;
    std::string headers, body;
    bool lengthRight = false;
};

Answer exchange (const std::string& method, const std::string& target, const std::string& extraHeaders = {})
{
    const auto raw = httpExchange (port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
    Answer answer;
    const auto split = raw.find ("\r\n\r\n");

    if (raw.rfind ("HTTP/1.1 ", 0) != 0 || split == std::string::npos)
        return answer;

    answer.status = std::stoi (raw.substr (9, 3));
    answer.headers = raw.substr (0, split);
    answer.body = raw.substr (split + 4);
    const auto at = answer.headers.find ("Content-Length: ");
    answer.lengthRight = at != std::string::npos && std::stoul (answer.headers.substr (at + 16)) == answer.body.size();
    return answer;
}

juce::var statusOf (const std::string& pinHeader = {})
{
    const auto answer = exchange ("GET", "/api/status", pinHeader);
    EXPECT_EQ (answer.status, 200);
    EXPECT_TRUE (answer.lengthRight);
    return juce::JSON::parse (juce::String (answer.body));
}

/** A connection to port `p` of 127.0.0.1 from the loopback address `from`
    (another phone on the network, as the server sees it). */
int connectTo (int p, const char* from = "127.0.0.1")
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton (AF_INET, from, &local.sin_addr);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) p);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    const bool connected = ::bind (s, reinterpret_cast<sockaddr*> (&local), sizeof (local)) == 0
                           && ::connect (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    return connected ? s : (::close (s), -1);
}

/** The status code of a GET of `target` from the loopback address `from`; 0
    without an answer within 3 s. */
int statusFrom (const char* from, const std::string& target)
{
    const int s = connectTo (port, from);
    const auto request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string received;
    char buffer[4096];
    pollfd readable { s, POLLIN, 0 };

    if (s < 0 || ::send (s, request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return (::close (s), 0);

    while (received.size() < 12 && ::poll (&readable, 1, 3000) > 0)
    {
        const auto n = ::recv (s, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;

        received.append (buffer, (size_t) n);
    }

    ::close (s);
    return received.rfind ("HTTP/1.1 ", 0) == 0 && received.size() >= 12 ? std::stoi (received.substr (9, 3)) : 0;
}
} // namespace

TEST (PhoneRequest, ReadsWhatThePageSendsAndNothingElse)
{
    const std::string big (PhoneRequest::maxBytes, 'x');
    const struct
    {
        std::string text;
        State state;
        const char* path;
    } cases[] = {
        { "GET / HTTP/1.1\r\nHost: x\r\n\r\n", State::complete, "/" },
        { "GET /index.html HTTP/1.0\r\n\r\n", State::complete, "/index.html" },
        { "GET /api/status HTTP/1.1\r\nHost: x\r\n", State::incomplete, "" },
        { "POST /api/arm?track=3&armed=1&pin=12%2034 HTTP/1.1\r\nX-Molvane-Pin: 99\r\n\r\n", State::complete, "/api/arm" },
        { "POST /api/marker?name=Verse+2%C3%A9 HTTP/1.1\r\nContent-Length: 4\r\n\r\nab", State::incomplete, "" },
        { "POST /api/marker HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd", State::complete, "/api/marker" },
        { "GET /a%0Ab HTTP/1.1\r\n\r\n", State::bad, "" },
        { "GET /a%4 HTTP/1.1\r\n\r\n", State::bad, "" },
        { "GET /?x=%zz HTTP/1.1\r\n\r\n", State::bad, "" },
        { "GARBAGE\r\n\r\n", State::bad, "" },
        { "GET api HTTP/1.1\r\n\r\n", State::bad, "" },
        { "GET / HTTP/2\r\n\r\n", State::bad, "" },
        { "GET / HTTP/1.1\r\nno colon\r\n\r\n", State::bad, "" },
        { "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::bad, "" },
        { "POST / HTTP/1.1\r\nContent-Length: 99999\r\n\r\n", State::tooLarge, "" },
        { "GET /" + big, State::tooLarge, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 60));
        const auto request = PhoneRequest::parse (c.text);
        EXPECT_EQ (request.state, c.state);

        if (c.state == State::complete)
        {
            EXPECT_EQ (request.path, c.path);
        }
    }

    const auto arm = PhoneRequest::parse (cases[3].text);
    EXPECT_EQ (arm.parameter ("track"), "3");
    EXPECT_EQ (arm.parameter ("pin"), "12 34");
    EXPECT_EQ (arm.pinHeader, "99");
    EXPECT_EQ (arm.parameter ("missing"), "");
    EXPECT_EQ (PhoneRequest::parse ("POST /api/marker?name=Verse+2%C3%A9 HTTP/1.1\r\n\r\n").parameter ("name"), "Verse 2\xc3\xa9");
}

TEST (PhoneServer, ServesThePageTheStatusAndTheCommands)
{
    PhoneRig rig;
    FakeAudioDevice device (48000.0, 512, 8);
    rig.session.getEngine().audioDeviceAboutToStart (&device);
    EngineFeeder feeder (rig.session.getEngine(), 8, 512);

    const auto page = exchange ("GET", "/");
    EXPECT_EQ (page.status, 200);
    EXPECT_TRUE (page.lengthRight);
    EXPECT_NE (page.headers.find ("Content-Type: text/html"), std::string::npos);
    EXPECT_NE (page.body.find ("<title>Molvane</title>"), std::string::npos);
    EXPECT_EQ (page.body.find ("http"), std::string::npos) << "the page fetches nothing from elsewhere";

    auto status = statusOf();
    EXPECT_EQ (status["transport"]["state"].toString(), "STOPPED");
    EXPECT_EQ (status["safety"]["text"].toString(), "OK");
    ASSERT_EQ (status["tracks"].size(), 8);
    EXPECT_EQ (status["tracks"][1]["name"].toString(), "Track 02");
    EXPECT_TRUE ((bool) status["tracks"][1]["armed"]);

    // Commands come by POST only; a GET of one changes nothing.
    EXPECT_EQ (exchange ("GET", "/api/record").status, 404);
    pump (100);
    EXPECT_FALSE (rig.session.isRecording());

    for (const auto* target : { "/api/record", "/api/arm?track=2&armed=0", "/api/marker?name=Verse%201" })
    {
        const auto answer = exchange ("POST", target);
        EXPECT_EQ (answer.status, 200) << target;
        EXPECT_EQ (answer.body, R"({"ok":true})");
        pump (50);
        feeder.feed (1024);
    }

    EXPECT_TRUE (rig.session.isRecording());
    EXPECT_FALSE (rig.session.getEngine().isArmed (1));
    ASSERT_EQ (rig.session.getMarkers().size(), 1u);
    EXPECT_EQ (rig.session.getMarkers()[0].name, "Verse 1");

    for (const auto* target : { "/api/arm?track=2&armed=yes", "/api/arm?armed=1", "/api/arm-all", "/api/nothing" })
        EXPECT_EQ (exchange ("POST", target).status, 404) << target;

    pump (200); // the status is made again 10 times a second
    status = statusOf();
    EXPECT_EQ (status["transport"]["state"].toString(), "RECORDING");
    EXPECT_EQ ((int) status["markers"]["count"], 1);
    EXPECT_EQ (status["markers"]["newest"][0]["name"].toString(), "Verse 1");
    EXPECT_FALSE ((bool) status["tracks"][1]["armed"]);

    EXPECT_EQ (exchange ("POST", "/api/arm-all?armed=1").status, 200);
    EXPECT_EQ (exchange ("POST", "/api/stop").status, 200);
    pump (50);
    EXPECT_FALSE (rig.session.isRecording());
    EXPECT_TRUE (rig.session.getEngine().isArmed (1));
    finishTake (rig.session);
}

TEST (PhoneServer, TheEventStreamSendsTheStatusTenTimesASecond)
{
    PhoneRig rig;
    SpawnedProgram curl ({ "curl", "-sN", "--max-time", "2", "http://127.0.0.1:" + juce::String (port) + "/api/events" });
    pump (2000);
    const auto received = curl.readOutput (3000);
    const auto events = juce::StringArray::fromLines (received);
    int data = 0;

    for (const auto& line : events)
        if (line.startsWith ("data: {\"transport\""))
            ++data;

    EXPECT_GE (data, 15) << received.substring (0, 300);
    EXPECT_LE (data, 23);
    EXPECT_TRUE (pumpUntil ([&]
                            { return rig.server->eventStreams() == 0; })); // curl has gone
}

TEST (PhoneServer, APinGuardsEveryRequestButThePageAndAWrongOneChangesNothing)
{
    PhoneRig rig ("2468");
    EXPECT_EQ (exchange ("GET", "/").status, 200);

    const struct
    {
        const char* method;
        const char* target;
        const char* header;
        int status;
    } cases[] = {
        { "GET", "/api/status", "", 403 },
        { "GET", "/api/status", "X-Molvane-Pin: 1357\r\n", 403 },
        { "GET", "/api/status?pin=2468", "", 200 },
        { "GET", "/api/status?pin=24680", "", 403 },
        { "POST", "/api/record", "X-Molvane-Pin: 246\r\n", 403 },
        { "GET", "/api/events?pin=1", "", 403 },
        { "GET", "/api/status", "X-Molvane-Pin: 2468\r\n", 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + " " + c.target + " " + c.header);
        const auto answer = exchange (c.method, c.target, c.header);
        EXPECT_EQ (answer.status, c.status);
        EXPECT_TRUE (answer.lengthRight);
    }

    pump (100);
    EXPECT_FALSE (rig.session.isRecording());

    // Five wrong PINs in a row shut the address out, even with the right
    // one; it is told how long to wait rather than that the PIN is wrong.
    for (int i = 0; i < PinGuard::failuresAllowed; ++i)
        EXPECT_EQ (exchange ("GET", "/api/status?pin=0000").status, 403);

    const auto shutOut = exchange ("GET", "/api/status?pin=2468");
    EXPECT_EQ (shutOut.status, 429);
    EXPECT_TRUE (shutOut.lengthRight);
    EXPECT_NE (shutOut.headers.find ("\r\nRetry-After: 60\r\n"), std::string::npos) << shutOut.headers;
    EXPECT_EQ (shutOut.body, R"({"error":"wait","seconds":60})");

    // What is kept is salted: the same PIN twice is kept differently, and both match.
    const auto a = PhonePin::protect ("2468"), b = PhonePin::protect ("2468");
    EXPECT_NE (a, b);
    EXPECT_FALSE (a.contains ("2468"));
    EXPECT_TRUE (PhonePin::matches (a, "2468") && PhonePin::matches (b, "2468"));
    EXPECT_FALSE (PhonePin::matches (a, "2469"));
    EXPECT_TRUE (PhonePin::matches ({}, "anything"));
}

TEST (PhoneServer, SlowSilentOversizedAndMalformedClientsNeverHoldUpAnother)
{
    PhoneRig rig;
    using Clock = std::chrono::steady_clock;

    // Each case leaves its connection as it is while another client asks for
    // the status: that one is answered at once and in full.
    const struct
    {
        const char* name;
        std::string sent;
        int expectedStatus; // of the case's own connection, 0: none expected yet
    } cases[] = {
        { "silent", "", 0 },
        { "half a request", "GET /api/status HTTP/1.1\r\nHost:", 0 },
        { "malformed", "BREW /pot HTTP/1.1\r\n\r\n", 405 },
        { "garbage", std::string ("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400 },
        { "oversized", "GET /" + std::string (20000, 'a') + " HTTP/1.1\r\n\r\n", 413 },
        { "body too long", "POST /api/record HTTP/1.1\r\nContent-Length: 100000\r\n\r\n", 413 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int s = connectTo (port);
        ASSERT_GE (s, 0);

        if (! c.sent.empty())
            ::send (s, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);

        const auto before = Clock::now();
        const auto other = exchange ("GET", "/api/status");
        EXPECT_EQ (other.status, 200);
        EXPECT_TRUE (other.lengthRight);
        EXPECT_LT (Clock::now() - before, std::chrono::milliseconds (500));

        if (c.expectedStatus != 0)
        {
            char reply[64] = {};
            ::recv (s, reply, sizeof (reply) - 1, 0);
            EXPECT_EQ (std::string (reply).substr (0, 12), "HTTP/1.1 " + std::to_string (c.expectedStatus));
        }

        ::close (s);
    }

    // An event stream whose reader never reads, and more connections than are
    // served at once, all left open: the status is still answered.
    const int stuck = connectTo (port);
    const int small = 1024;
    ::setsockopt (stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof (small));
    const std::string events = "GET /api/events HTTP/1.1\r\n\r\n";
    ::send (stuck, events.data(), events.size(), MSG_NOSIGNAL);

    std::vector<int> crowd;

    for (int i = 0; i < PhoneServer::maxClients + 8; ++i)
        crowd.push_back (connectTo (port));

    pump (500);

    for (const int s : crowd)
        ::close (s);

    const auto after = exchange ("GET", "/api/status");
    EXPECT_EQ (after.status, 200);
    EXPECT_TRUE (after.lengthRight);

    // A silent client is let go after the request time; a closed stream never ends the program.
    ::close (stuck);
    pump (200);
    EXPECT_EQ (exchange ("GET", "/").status, 200);
}

// One tablet that opens event stream after event stream (a page reloaded in a
// loop) fills its own share of the connections, not everyone's.
TEST (PhoneServer, SixtyFourStreamsFromOneAddressLeaveAnotherPhoneServed)
{
    PhoneRig rig;
    const std::string events = "GET /api/events HTTP/1.1\r\n\r\n";
    std::vector<int> streams;

    for (int i = 0; i < PhoneServer::maxClients; ++i)
        if (const int s = connectTo (port); s >= 0 && ::send (s, events.data(), events.size(), MSG_NOSIGNAL) > 0)
            streams.push_back (s);

    pump (300);
    EXPECT_EQ (rig.server->eventStreams(), HttpConnections::maxClientsPerAddress);
    EXPECT_EQ (statusFrom ("127.0.0.1", "/api/status"), 503);
    EXPECT_EQ (statusFrom ("127.0.0.2", "/api/status"), 200);

    for (const int s : streams)
        ::close (s);
}

// Wrong PINs from ever new addresses: the phone that gave the right PIN goes
// on working, and an address shut out stays shut out.
TEST (PhoneServer, GuessingFromManyAddressesLeavesTheCrewInAndTheShutOutOut)
{
    PhoneRig rig ("246813");
    EXPECT_EQ (statusFrom ("127.0.0.2", "/api/status?pin=246813"), 200); // a phone of the crew

    for (int i = 0; i < PinGuard::failuresAllowed; ++i)
        EXPECT_EQ (statusFrom ("127.0.0.3", "/api/status?pin=111111"), 403);

    // More addresses than the guard remembers, one wrong PIN each.
    for (int i = 0; i <= (int) PinGuard::addressesKept; ++i)
    {
        const auto address = "127.0." + std::to_string (1 + i / 250) + "." + std::to_string (1 + i % 250);
        EXPECT_EQ (statusFrom (address.c_str(), "/api/status?pin=" + std::to_string (100000 + i)), 403);

        if (i % 64 == 0)
        {
            EXPECT_EQ (statusFrom ("127.0.0.2", "/api/status?pin=246813"), 200) << i;
        }
    }

    EXPECT_EQ (statusFrom ("127.0.0.3", "/api/status?pin=246813"), 429);
}

// The guard's own rules on a clock of the test's: a lockout holds however
// many addresses come and go, guessing from ever new addresses is no faster
// than failuresPerSecond, the crew's phone stays in, memory stays bounded.
TEST (PinGuard, LockoutsHoldGuessingIsSlowFromAnyAddressesAndTheCrewStaysIn)
{
    PinGuard guard;
    juce::uint32 now = 5000;
    int tries = 0;
    const auto wrong = [&tries]
    { return ++tries < 0; };
    const auto right = []
    { return true; };
    int address = 0;
    const auto nextAddress = [&address]
    { ++address; return "10.1." + std::to_string (address / 250) + "." + std::to_string (address % 250); };

    EXPECT_TRUE (guard.admit ("10.0.0.9", right, now));

    for (int second = 0; second < 200; ++second, now += 1000)
    {
        if (second == 150)
            for (int i = 0; i < PinGuard::failuresAllowed; ++i)
                guard.admit ("10.0.0.1", wrong, now);

        for (int i = 0; i < 3 * PinGuard::failuresPerSecond; ++i)
            guard.admit (nextAddress(), wrong, now);

        EXPECT_TRUE (guard.admit ("10.0.0.9", right, now)) << second;
        EXPECT_LE (guard.addressesRemembered(), PinGuard::addressesKept);
    }

    EXPECT_EQ (tries, 200 * PinGuard::failuresPerSecond);
    EXPECT_FALSE (guard.admit ("10.0.0.1", right, now)); // shut out at 150 s, now 200 s
    now += PinGuard::lockoutMs;
    EXPECT_TRUE (guard.admit ("10.0.0.1", right, now));
}

TEST (PhoneServer, APortAlreadyTakenLeavesTheRecorderWorkingWithoutThePage)
{
    PhoneRig rig;
    PhoneServer second (rig.session, port, {});
    EXPECT_FALSE (second.isServing());
    EXPECT_EQ (exchange ("GET", "/api/status").status, 200); // the first one still answers
    rig.session.execute (RecorderCommand::start (screenSource));
    EXPECT_TRUE (rig.session.isRecording());
    finishTake (rig.session);
}
