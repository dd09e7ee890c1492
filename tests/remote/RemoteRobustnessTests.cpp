// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/OscController.h"
#include "remote/PhoneServer.h"
#include "remote/ReaperHttpServer.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/RemoteRig.h"
#include "support/TakeCheck.h"
#include "support/TakeSteps.h"

#include <gtest/gtest.h>

namespace
{
// The ports are picked once for the whole test binary and shared by every Endpoints made below, so
// each new set of endpoints binds the ports the previous set released.
const int httpPort = freePort();
const int oscPort = freePort (true);
const int phonePort = freePort();

/** A session with every endpoint, made and destroyed in the window's order. */
struct Endpoints : RemoteRig
{
    // Builds the three endpoints on the RemoteRig's session, OSC first, then HTTP, then the phone
    // page; the OSC controller gets the shared receive port and a second, freshly picked port.
    explicit Endpoints (const ProjectDef& project = ProjectDef::makeDefault (8)) : RemoteRig (project)
    {
        osc = std::make_unique<OscController> (session, RemoteSettings().withOsc ("127.0.0.1", oscPort, freePort (true)));
        http = std::make_unique<ReaperHttpServer> (session, httpPort);
        phone = std::make_unique<PhoneServer> (session, phonePort, juce::String());
        // Waits until the HTTP port accepts connections, so a test's first request does not race
        // the server's start.
        EXPECT_TRUE (waitForHttpServer (httpPort));
    }

    // Resets the endpoints in reverse of their making, and all of them before the RemoteRig base
    // and its session are destroyed.
    ~Endpoints()
    {
        phone.reset();
        http.reset();
        osc.reset();
    }

    std::unique_ptr<OscController> osc;
    std::unique_ptr<ReaperHttpServer> http;
    std::unique_ptr<PhoneServer> phone;
};

} // namespace

TEST (RemoteRobustness, AQueuedActionOfADestroyedEndpointNeverRuns)
{
    {
        RemoteRig rig;
        // The queue is dropped before the message loop runs, so both posted commands are still
        // pending when it goes; neither may lock nor start the session.
        auto queue = std::make_unique<RecorderActionQueue> (rig.session);
        queue->post (RecorderCommand::lock (RecorderCommand::Source::webRemote, true));
        queue->post (RecorderCommand::start (RecorderCommand::Source::webRemote));
        queue.reset();
        pump (50);
        EXPECT_FALSE (rig.session.isLocked());
        EXPECT_FALSE (rig.session.isRecording());

        // The same command through a queue that stays alive does lock, which shows the checks
        // above fail only because the queue was gone.
        RecorderActionQueue live (rig.session);
        live.post (RecorderCommand::lock (RecorderCommand::Source::webRemote, true));
        pump (50);
        EXPECT_TRUE (rig.session.isLocked());
    }

    // The HTTP record command is queued when the answer arrives (this thread is
    // the message thread); then the endpoints and the session go, as "< EDIT" does.
    TempFolder takes;
    auto endpoints = std::make_unique<Endpoints>();
    endpoints->session.setOutputDirectory (takes.get());
    // Once the empty answer is back the command is only queued; resetting the endpoints before any
    // pump means it meets a session that no longer exists, and no WAV file may appear.
    ASSERT_EQ (httpExchange (httpPort, "GET /_/1013 HTTP/1.1\r\n\r\n"), httpResponse (""));
    endpoints.reset();
    pump (200);
    EXPECT_TRUE (takes.wavFiles().isEmpty());

    // OSC commands in flight at every stage while the session goes.
    for (int wait : { 0, 1, 3, 10 })
    {
        // Each round sends 40 packets, then runs the loop for 0, 1, 3 or 10 before teardown, so
        // different amounts are still unhandled when the endpoints go; there is no check, and a
        // round passes if teardown neither crashes nor hangs.
        endpoints = std::make_unique<Endpoints>();
        juce::OSCSender sender;
        ASSERT_TRUE (sender.connect ("127.0.0.1", oscPort));

        for (int i = 0; i < 20; ++i)
        {
            sender.send (juce::OSCMessage ("/record"));
            sender.send (juce::OSCMessage ("/track/1/arm", 1));
        }

        pump (wait);
        endpoints.reset();
        pump (100);
    }
}

TEST (RemoteRobustness, ThousandsOfBadRequestsAndPacketsWhileRecording)
{
    Endpoints endpoints;
    auto& engine = endpoints.session.getEngine();
    // Eight channels at 48 kHz in 512-frame blocks; the feeder pushes one block per round below,
    // 3000 × 512 = 1,536,000 frames, all of which the take must hold at the end.
    FakeAudioDevice device (48000.0, 512, 8);
    engine.audioDeviceAboutToStart (&device);
    EngineFeeder feeder (engine, 8, 512);

    endpoints.session.execute (RecorderCommand::start (screenSource));
    ASSERT_TRUE (engine.isRecording());

    // A fixed seed makes every run send the same requests and packets.
    juce::Random random (20261212);
    // Returns `length` bytes, each drawn from 0 to 255.
    const auto randomBytes = [&random] (int length)
    {
        std::string bytes ((size_t) length, '\0');

        for (auto& b : bytes)
            b = (char) random.nextInt (256);

        return bytes;
    };

    // Harmless when whole: no transport command, no disarming.
    const std::string requests[] = { "GET /_/TRANSPORT HTTP/1.1\r\nHost: a\r\n\r\n", "GET /_/TRACK HTTP/1.1\r\n\r\n", "POST /_/TRANSPORT;TRACK?x=1 HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", "HEAD / HTTP/1.0\r\n\r\n" };
    // A complete 24-byte OSC message aimed at track 99, which does not exist among the eight; the
    // packet cases below send damaged copies of it.
    const std::string oscMessage ("/track/99/arm\0\0\0,i\0\0\0\0\0\1", 24);

    juce::DatagramSocket udp;
    int answered = 0;

    for (int i = 0; i < 3000; ++i)
    {
        std::string request;

        // Request kinds: 1 to 5000 noise bytes, the first 1 to 40 characters of a valid request
        // (all of it when it is shorter), a query of 4000 to 11999 letters, a track URL start
        // followed by 0 to 299 noise bytes, or a whole valid request.
        switch (random.nextInt (5))
        {
            case 0:
                request = randomBytes (1 + random.nextInt (5000));
                break;
            case 1:
                request = requests[random.nextInt (4)].substr (0, (size_t) (1 + random.nextInt (40)));
                break;
            case 2:
                request = "GET /_/TRACK?" + std::string ((size_t) (4000 + random.nextInt (8000)), 'A') + " HTTP/1.1\r\n\r\n";
                break;
            case 3:
                request = "GET /_/" + randomBytes (random.nextInt (300));
                break;
            default:
                request = requests[random.nextInt (4)];
                break;
        }

        // On average one request in four is written and its socket closed without reading the
        // answer.
        if (random.nextInt (4) == 0)
        {
            // Gone before the answer.
            juce::StreamingSocket impatient;

            if (impatient.connect ("127.0.0.1", httpPort, 2000))
                impatient.write (request.data(), (int) request.size());
        }
        else
        {
            // Every answered request, noise included, must come back as a 200 whose Content-Length
            // matches the body after the blank line; rfind at position 0 is a starts-with test.
            const auto response = httpExchange (httpPort, request);
            const auto headerEnd = response.find ("\r\n\r\n");
            ASSERT_EQ (response.rfind ("HTTP/1.0 200 OK\r\n", 0), 0u) << i;
            ASSERT_NE (headerEnd, std::string::npos);
            const auto body = response.substr (headerEnd + 4);
            ASSERT_NE (response.find ("Content-Length: " + std::to_string (body.size()) + "\r\n"), std::string::npos) << i;
            ++answered;
        }

        // The phone page's server gets the same, from a client that never
        // reads the answer and is gone at once.
        {
            juce::StreamingSocket impatient;

            if (impatient.connect ("127.0.0.1", phonePort, 2000))
                impatient.write (request.data(), (int) request.size());
        }

        // Malformed OSC: noise, one byte changed, cut short, or a bundle of noise.
        std::string packet;

        // Case 2 cuts the message to 0 to 23 bytes, so it is never the whole 24.
        switch (random.nextInt (4))
        {
            case 0:
                packet = randomBytes (1 + random.nextInt (2000));
                break;
            case 1:
                packet = oscMessage;
                packet[(size_t) random.nextInt ((int) packet.size())] = (char) random.nextInt (256);
                break;
            case 2:
                packet = oscMessage.substr (0, (size_t) random.nextInt ((int) oscMessage.size()));
                break;
            default:
                packet = std::string ("#bundle\0", 8) + randomBytes (random.nextInt (200));
                break;
        }

        udp.write ("127.0.0.1", oscPort, packet.data(), (int) packet.size());

        // Feeding one block each round keeps the engine writing while the flood goes on.
        feeder.feed (512);

        // The message loop runs once every 50 rounds, 60 times in all, so queued work piles up
        // between pumps.
        if (i % 50 == 0)
            pump (1);
    }

    pump (100);
    // With one request in four sent without waiting, about 2250 answers are expected; 1500 leaves
    // room for the random draw.
    EXPECT_GT (answered, 1500);

    // Still recording, answering and obeying.
    EXPECT_TRUE (engine.isRecording());
    // No write errors and no dropped samples mean the disk writing kept up through the flood.
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).writeErrors, 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
    EXPECT_EQ (httpExchange (httpPort, "GET /_/TRANSPORT HTTP/1.1\r\n\r\n").find ("TRANSPORT\t5\t") != std::string::npos, true);
    const auto phoneStatus = httpExchange (phonePort, "GET /api/status HTTP/1.1\r\n\r\n");
    EXPECT_EQ (juce::JSON::parse (juce::String (phoneStatus.substr (phoneStatus.find ("\r\n\r\n") + 4)))["transport"]["state"].toString(), "RECORDING");
    // OSC must still obey: /stop, sent after all the noise, has to end the take.
    ASSERT_TRUE (oscSend (oscPort, "/stop"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! engine.isRecording(); }));

    finishTake (endpoints.session);
    juce::String problem;
    // checkTake returns the number of frames in the take; equality with framesFed means none of
    // the 1,536,000 frames fed was lost.
    EXPECT_EQ (checkTake (endpoints.temp.get(), 8, problem), feeder.framesFed()) << problem;
}
