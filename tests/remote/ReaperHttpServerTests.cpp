// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ReaperHttpServer.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/RemoteRig.h"
#include "support/TakeSteps.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const int port = freePort();

using Route = ReaperHttpServer::Route;

/** A rig whose server starts after the project is loaded, as the window does. */
struct HttpRig : RemoteRig
{
    explicit HttpRig (const ProjectDef& project = ProjectDef::makeDefault (2), int serverPort = port)
        : RemoteRig (project),
          server (std::make_unique<ReaperHttpServer> (session, serverPort))
    {
        if (serverPort == port)
        {
            EXPECT_TRUE (waitForHttpServer (port));
        }
    }

    std::unique_ptr<ReaperHttpServer> server;
};

std::string get (const std::string& target, const std::string& method = "GET")
{
    return httpExchange (port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n");
}

const std::string idleTransport = "TRANSPORT\t0\t0.000\t120.000\t4\t4\n";
} // namespace

TEST (ReaperHttpServer, RoutesByTheTargetOfTheRequestLine)
{
    const std::pair<const char*, Route> cases[] = {
        { "GET /_/TRANSPORT HTTP/1.1\r\nHost: x\r\n\r\n", Route::transport },
        { "GET /_/TRANSPORT?123 HTTP/1.1\r\n", Route::transport },
        { "GET / HTTP/1.0\r\n", Route::transport },
        { "GET /index.html HTTP/1.0\r\n", Route::transport },
        { "POST /_/TRACK HTTP/1.1\r\n\r\nbody", Route::tracks },
        { "HEAD /_/TRACK/x HTTP/1.1\r\n", Route::tracks },
        { "GET /_/TRANSPORT;TRACK HTTP/1.1\r\n", Route::transport },
        { "GET /_/TRACK;TRANSPORT HTTP/1.1\r\n", Route::tracks },
        { "GET /_/1013 HTTP/1.1\r\n", Route::record },
        { "GET /_/1013;TRANSPORT HTTP/1.1\r\n", Route::record },
        { "GET /_/1016 HTTP/1.1\r\n", Route::stop },
        { "GET /_/1007?x HTTP/1.1\r\n", Route::stop },
        { "GET /_/40667 HTTP/1.1\r\n", Route::stop },
        { "GET /_/40668 HTTP/1.1\r\n", Route::nothing }, // "stop and delete" deletes nothing here
        { "GET /_/transport HTTP/1.1\r\n", Route::nothing },
        { "GET /_/40157 HTTP/1.1\r\n", Route::marker },
        { "GET /_/40157;TRANSPORT HTTP/1.1\r\n", Route::marker },
        { "GET /_/4015 HTTP/1.1\r\n", Route::nothing },
        { "GET /_/?TRACK HTTP/1.1\r\n", Route::nothing },
        { "GET /_/TRA", Route::nothing }, // cut short
        { "GET /_/TRACK", Route::tracks }, // no version, no line end
        { "GET \t/_/TRACK\t HTTP/1.1\r\n", Route::tracks }, // trimmed
        { "GET /%5F/TRACK HTTP/1.1\r\n", Route::transport }, // no percent-decoding
        { "GET\r\n/_/TRACK", Route::transport }, // no space in the line
        { "", Route::transport },
        { "x /_/1013", Route::record }, // the method is not looked at
    };

    for (const auto& [request, expected] : cases)
        EXPECT_EQ (ReaperHttpServer::route (request), expected) << request;
}

TEST (ReaperHttpServer, AnswersTheTransportLineByteForByte)
{
    HttpRig rig;

    EXPECT_EQ (httpResponse (idleTransport).find ("Content-Length: 30\r\n") != std::string::npos, true);

    for (const auto& [target, method] : { std::pair { "/_/TRANSPORT", "GET" }, { "/_/TRANSPORT?123", "GET" }, { "/", "GET" }, { "/index.html", "GET" }, { "/_/TRANSPORT", "POST" }, { "/_/TRANSPORT", "HEAD" } })
        EXPECT_EQ (get (target, method), httpResponse (idleTransport)) << method << " " << target;

    EXPECT_EQ (get ("/_/transport"), httpResponse (""));
    EXPECT_EQ (get ("/_/TRANSPORT;TRACK"), httpResponse (idleTransport));
}

TEST (ReaperHttpServer, ListsTheTracksToCurlWithUtf8NamesCountedInBytes)
{
    auto project = ProjectDef::makeDefault (4);
    project.tracks[0].name = "Kick";
    project.tracks[1].name = "Snare";
    project.tracks[1].armed = false;
    project.tracks[2].name = "";
    project.tracks[3].name = juce::String::fromUTF8 ("B\xc3\xbchne \xe2\x98\x83");
    HttpRig rig (project);

    const std::string body = "TRACK\t1\tKick\t64\nTRACK\t2\tSnare\t0\nTRACK\t3\tCh 3\t64\nTRACK\t4\tB\xc3\xbchne \xe2\x98\x83\t64\n";
    const auto viaCurl = runProgram ({ "curl", "-s", "-i", "--max-time", "5", "http://127.0.0.1:" + juce::String (port) + "/_/TRACK" });
    EXPECT_EQ (viaCurl.toStdString(), httpResponse (body));
    EXPECT_NE (viaCurl.indexOf ("Content-Length: 70\r\n"), -1); // 67 characters, two of them of two and three bytes

    EXPECT_EQ (get ("/_/TRACK;TRANSPORT"), httpResponse (body));

    rig.session.loadProject (ProjectDef {});
    EXPECT_EQ (get ("/_/TRACK"), httpResponse (""));
}

TEST (ReaperHttpServer, TransportCommandsRunOnTheMessageThreadAfterTheEmptyAnswer)
{
    HttpRig rig;
    FakeAudioDevice device (48000.0, 512, 2);
    rig.session.getEngine().audioDeviceAboutToStart (&device);
    EngineFeeder feeder (rig.session.getEngine(), 2, 512);

    // The answer leaves before the command has run: this thread is the message
    // thread, and it has not run the posted action yet.
    EXPECT_EQ (get ("/_/1013"), httpResponse (""));
    EXPECT_FALSE (rig.session.isRecording());
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.session.isRecording(); }));
    EXPECT_EQ (get ("/_/TRANSPORT").substr (httpResponse (idleTransport).size() - idleTransport.size(), 12), "TRANSPORT\t5\t");

    EXPECT_EQ (get ("/_/1013"), httpResponse (""));
    pump (50);
    EXPECT_TRUE (rig.session.isRecording());

    // The screen's lock does not hold back the remote controls.
    rig.session.execute (RecorderCommand::lock (screenSource, true));

    for (const auto* stop : { "/_/1016", "/_/1007", "/_/40667" })
    {
        SCOPED_TRACE (stop);
        finishTake (rig.session);
        rig.session.execute (RecorderCommand::start (screenSource));
        ASSERT_TRUE (rig.session.isRecording());
        feeder.feed (24064);

        EXPECT_EQ (get (stop), httpResponse (""));
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! rig.session.isRecording(); }));

        // Seconds keep the length of the take after the stop.
        const auto seconds = juce::String (rig.session.getEngine().getRecordingSeconds(), 3, false);
        EXPECT_EQ (seconds, "0.501");
        EXPECT_EQ (get ("/_/TRANSPORT"), httpResponse ("TRANSPORT\t0\t" + seconds.toStdString() + "\t120.000\t4\t4\n"));
    }

    finishTake (rig.session);
    EXPECT_EQ (get ("/_/1013;TRANSPORT"), httpResponse (""));
    EXPECT_TRUE (pumpUntil ([&]
                            { return rig.session.isRecording(); }));

    // A marker, answered like any command without an answer of its own.
    feeder.feed (4096);
    EXPECT_EQ (get ("/_/40157"), httpResponse (""));
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.session.getMarkers().size() == 1; }));
    EXPECT_EQ (rig.session.getMarkers()[0].position, 4096);
    finishTake (rig.session);
}

TEST (ReaperHttpServer, ASilentClientIsClosedWithoutAnAnswerAndHoldsBackNoOther)
{
    HttpRig rig;

    // While one client says nothing, another is answered at once.
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.connect ("127.0.0.1", port, 2000));
    const auto asked = juce::Time::getMillisecondCounter();
    EXPECT_EQ (get ("/_/TRANSPORT"), httpResponse (idleTransport));
    EXPECT_LT (juce::Time::getMillisecondCounter() - asked, 1000u);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (httpExchange (port, "", 10000), "");
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_GE (elapsed, 1900u);
    EXPECT_LE (elapsed, 3500u);

    // A request that arrives in two pieces: the first read is answered, and the
    // rest, arriving after the answer, must not make the answer get lost in a
    // connection reset.
    juce::StreamingSocket slow;
    ASSERT_TRUE (slow.connect ("127.0.0.1", port, 2000));
    slow.write ("GET /_/TRA", 10);
    juce::Thread::sleep (300);
    slow.write ("CK HTTP/1.1\r\n\r\n", 15);
    std::string answer;
    char buffer[1024];

    for (int n; slow.waitUntilReady (true, 5000) > 0 && (n = slow.read (buffer, sizeof (buffer), false)) > 0;)
        answer.append (buffer, (size_t) n);

    EXPECT_EQ (answer, httpResponse (""));
}

TEST (ReaperHttpServer, DestroyingItDoesNotWaitForASilentClient)
{
    HttpRig rig;
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.connect ("127.0.0.1", port, 2000));
    juce::Thread::sleep (200); // accepted and waiting for the request

    const auto start = juce::Time::getMillisecondCounter();
    rig.server.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 500u);
    EXPECT_EQ (silent.waitUntilReady (true, 1000), 1); // closed by the server
    char byte;
    EXPECT_LE (silent.read (&byte, 1, false), 0);
}

TEST (ReaperHttpServer, APortAlreadyTakenLeavesTheRecorderWorking)
{
    juce::StreamingSocket otherProgram;
    const int takenPort = freePort();
    ASSERT_TRUE (otherProgram.createListener (takenPort, {}));

    HttpRig rig (ProjectDef::makeDefault (2), takenPort);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! rig.server->isServing(); },
                            2000));

    rig.session.execute (RecorderCommand::start (screenSource));
    EXPECT_TRUE (rig.session.isRecording());
    finishTake (rig.session);
}

TEST (ReaperHttpServer, AClientThatResetsDuringALongAnswerDoesNotEndTheProgram)
{
    // 128 names of 60000 characters: an answer of 7.7 MB, far more than the
    // socket buffers take while the client reads nothing.
    auto project = ProjectDef::makeDefault (128);

    for (auto& track : project.tracks)
        track.name = juce::String::repeatedString ("n", 60000);

    HttpRig rig (project);

    const int client = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (port);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::connect (client, (const sockaddr*) &address, sizeof (address)), 0);
    const std::string request = "GET /_/TRACK HTTP/1.1\r\n\r\n";
    ASSERT_EQ (::send (client, request.data(), request.size(), 0), (ssize_t) request.size());
    juce::Thread::sleep (500); // the server is now blocked on a full socket

    const linger reset { 1, 0 };
    ::setsockopt (client, SOL_SOCKET, SO_LINGER, &reset, sizeof (reset));
    ::close (client);

    // Still here (no SIGPIPE) and still answering.
    const auto answer = get ("/_/TRANSPORT");
    EXPECT_EQ (answer, httpResponse (idleTransport));
}
