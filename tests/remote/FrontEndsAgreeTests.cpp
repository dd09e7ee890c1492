// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The four front ends on one session: a take started, armed and stopped from
// each in turn, and after every step the state read back through the screen,
// port 8080 and the phone page (OSC sends levels only), which must agree.
#include "remote/OscController.h"
#include "remote/PhoneServer.h"
#include "remote/ReaperHttpServer.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/RemoteRig.h"
#include "support/TakeSteps.h"
#include "ui/RecorderComponent.h"

#include <gtest/gtest.h>

namespace
{
enum class FrontEnd
{
    screen,
    osc,
    webRemote,
    phonePage
};

/** One session with every front end on it, on free ports. */
struct AllFrontEnds : RemoteRig
{
    AllFrontEnds()
        : RemoteRig (ProjectDef::makeDefault (3)),
          osc (session, RemoteSettings().withOsc ("127.0.0.1", oscPort, freePort (true))),
          http (session, httpPort),
          phone (session, phonePort, {})
    {
        session.getEngine().audioDeviceAboutToStart (&device);
        screen.setSize (960, 720);
        EXPECT_TRUE (waitForHttpServer (httpPort));
        EXPECT_TRUE (phone.isServing());
    }

    void start (FrontEnd via)
    {
        switch (via)
        {
            case FrontEnd::screen:
                child<juce::Button> (screen, "recButton").triggerClick();
                break;
            case FrontEnd::osc:
                EXPECT_TRUE (oscSend (oscPort, "/record"));
                break;
            case FrontEnd::webRemote:
                EXPECT_EQ (httpExchange (httpPort, "GET /_/1013 HTTP/1.1\r\n\r\n"), httpResponse (""));
                break;
            case FrontEnd::phonePage:
                EXPECT_NE (phoneExchange ("POST", "/api/record").find (R"({"ok":true})"), std::string::npos);
                break;
        }
    }

    void stop (FrontEnd via)
    {
        switch (via)
        {
            case FrontEnd::screen:
                child<juce::Button> (screen, "recButton").triggerClick();
                break;
            case FrontEnd::osc:
                EXPECT_TRUE (oscSend (oscPort, "/stop"));
                break;
            case FrontEnd::webRemote:
                EXPECT_EQ (httpExchange (httpPort, "GET /_/1016 HTTP/1.1\r\n\r\n"), httpResponse (""));
                break;
            case FrontEnd::phonePage:
                EXPECT_NE (phoneExchange ("POST", "/api/stop").find (R"({"ok":true})"), std::string::npos);
                break;
        }
    }

    /** Track 2 armed or not; port 8080 has no arming command, so its turn
        arms by OSC. */
    void arm (FrontEnd via, bool armed)
    {
        switch (via)
        {
            case FrontEnd::screen:
                child<juce::Button> (screen, armed ? "armAllButton" : "disarmAllButton").triggerClick();
                break;
            case FrontEnd::osc:
            case FrontEnd::webRemote:
                EXPECT_TRUE (oscSend (oscPort, "/track/2/arm", { armed ? "i 1" : "i 0" }));
                break;
            case FrontEnd::phonePage:
                EXPECT_NE (phoneExchange ("POST", armed ? "/api/arm?track=2&armed=1" : "/api/arm?track=2&armed=0").find (R"({"ok":true})"), std::string::npos);
                break;
        }
    }

    std::string phoneExchange (const std::string& method, const std::string& target)
    {
        return httpExchange (phonePort, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    /** What every reader shows now. The message loop does not run meanwhile,
        so no new picture can come between the reads. */
    void expectAllAgree (bool recording, const char* context)
    {
        SCOPED_TRACE (context);
        const auto picture = session.picture();
        ASSERT_EQ (picture->isRecording(), recording);

        // Port 8080: the transport and the track list.
        const auto transport = juce::String (http.transportResponse()).upToFirstOccurrenceOf ("\t120.000", false, false);
        EXPECT_EQ (transport, "TRANSPORT\t" + juce::String (recording ? 5 : 0) + "\t" + juce::String (picture->seconds, 3, false));
        const auto trackLines = juce::StringArray::fromLines (http.trackResponse().trim());

        // The phone page: its status JSON.
        const auto raw = phoneExchange ("GET", "/api/status");
        const auto status = juce::JSON::parse (juce::String (raw.substr (raw.find ("\r\n\r\n") + 4)));
        EXPECT_EQ (status["transport"]["state"].toString(), recording ? "RECORDING" : (picture->transport == SessionSnapshot::Transport::finishing ? "FINISHING" : "STOPPED"));
        EXPECT_EQ (status["transport"]["time"].toString(), picture->timeText());
        EXPECT_EQ (status["safety"]["text"].toString(), picture->statusText);

        // The screen: its state block (whole seconds) and its conditions.
        const auto& state = child<TakeStateView> (screen, "stateView");
        EXPECT_EQ (state.look(), recording ? TakeStateView::Look::recording : (picture->transport == SessionSnapshot::Transport::finishing ? TakeStateView::Look::finishing : TakeStateView::Look::stopped));
        EXPECT_EQ (state.time(), picture->timeText().substring (0, 8));
        EXPECT_EQ (child<ConditionsView> (screen, "conditionsView").conditions().front().first, picture->statusText);

        // Every track's arming, three ways.
        ASSERT_EQ (trackLines.size(), 3);
        ASSERT_EQ (status["tracks"].size(), 3);

        for (int slot = 0; slot < 3; ++slot)
        {
            const bool armed = session.getEngine().isArmed (slot);
            EXPECT_EQ (picture->tracks[(size_t) slot].armed, armed) << slot;
            EXPECT_EQ (trackLines[slot].endsWith (armed ? "\t64" : "\t0"), true) << trackLines[slot];
            EXPECT_EQ ((bool) status["tracks"][slot]["armed"], armed) << slot;
        }
    }

    /** Until the session has made a picture after the last change. */
    void waitForNextPicture()
    {
        const auto seen = session.picture()->serial;
        ASSERT_TRUE (pumpUntil ([&]
                                { return session.picture()->serial > seen + 1; }));
    }

    const int oscPort = freePort (true), httpPort = freePort(), phonePort = freePort();
    FakeAudioDevice device { 48000.0, 512, 3 };
    OscController osc;
    ReaperHttpServer http;
    PhoneServer phone;
    RecorderComponent screen { session };
};
} // namespace

TEST (FrontEnds, ATakeFromEachFrontEndReadsTheSameThroughEveryOther)
{
    AllFrontEnds rig;
    EngineFeeder feeder (rig.session.getEngine(), 3, 512);
    rig.waitForNextPicture();
    rig.expectAllAgree (false, "before any take");

    const std::pair<FrontEnd, const char*> turns[] = { { FrontEnd::screen, "the screen" },
                                                       { FrontEnd::osc, "OSC" },
                                                       { FrontEnd::webRemote, "the HTTP remote" },
                                                       { FrontEnd::phonePage, "the phone page" } };

    for (const auto& [via, name] : turns)
    {
        SCOPED_TRACE (name);
        pump (600); // the screen ignores a click on REC right after the last change

        rig.start (via);
        ASSERT_TRUE (pumpUntil ([&]
                                { return rig.session.isRecording(); }));
        feeder.feed (24064);
        rig.waitForNextPicture();
        rig.expectAllAgree (true, "recording");

        rig.arm (via, false);
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! rig.session.getEngine().isArmed (1); }));
        rig.waitForNextPicture();
        rig.expectAllAgree (true, "a track disarmed");

        rig.arm (via, true);
        ASSERT_TRUE (pumpUntil ([&]
                                { return rig.session.getEngine().isArmed (1); }));
        feeder.feed (4096);
        pump (600);
        rig.stop (via);
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! rig.session.isRecording(); }));
        finishTake (rig.session);
        rig.waitForNextPicture();
        rig.expectAllAgree (false, "stopped");

        // The take's log says who started and stopped it.
        const auto log = settledText (rig.temp.get().getChildFile (rig.session.getEngine().getTake().takeStem + ".log"));
        EXPECT_TRUE (log.contains (juce::String (" by ") + name + "\n")) << log;
        EXPECT_TRUE (log.contains (juce::String (" s) by ") + name + "\n")) << log;
    }
}
