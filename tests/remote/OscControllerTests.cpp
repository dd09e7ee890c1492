// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/OscController.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/RemoteRig.h"
#include "support/SpawnedProgram.h"
#include "support/TakeCheck.h"
#include "support/TakeSteps.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

namespace
{
// Both ports are picked once for the whole test program, so every rig, every oscsend and every
// oscdump below meet on the same two numbers unless a test hands OscRig a listen port of its own.
const int receivePort = freePort (true);
const int feedbackPort = freePort (true);

// A session with an OSC controller that listens on `listenPort`, accepts commands from `host` and
// sends levels to `feedbackPort`. Eight tracks by default, so track 8 is left free as the marker
// in send() while tracks 1 to 7 are the ones compared.
struct OscRig : RemoteRig
{
    explicit OscRig (const ProjectDef& project = ProjectDef::makeDefault (8), int listenPort = receivePort, const juce::String& host = "127.0.0.1")
        : RemoteRig (project),
          controller (std::make_unique<OscController> (session, RemoteSettings().withOsc (host, listenPort, feedbackPort)))
    {
    }

    /** Sends a message with oscsend, then an arming of track 8 as a marker, and
        returns once the marker has arrived, and with it the message before it.
        The marker needs track 8 in the state `lastTrack` after the message. */
    void send (const juce::String& address, const juce::StringArray& arguments, bool lastTrack = true)
    {
        // Track 8 is put in `lastTrack` first so that the marker's opposite value is a change the
        // wait can see; a message that itself moved track 8 away from `lastTrack` would end the
        // wait before the marker came.
        session.getEngine().setArmed (7, lastTrack);
        ASSERT_TRUE (oscSend (receivePort, address, arguments));
        // The marker goes after the message to the same port; commands run in the order they
        // arrive, so once the marker shows, the message before it has been handled too.
        ASSERT_TRUE (oscSend (receivePort, "/track/8/arm", { lastTrack ? "i 0" : "i 1" }));
        ASSERT_TRUE (pumpUntil ([&]
                                { return session.getEngine().isArmed (7) != lastTrack; }));
        // A little more of the message loop after the marker, so what the two messages set going
        // has settled before the caller reads the state.
        pump (50);
    }

    // Slot 0 first, '1' for armed: "1011111" means every track but track 2 is armed. Track 8 is
    // left out because send() flips it each time.
    juce::String armedTracks() const // tracks 1 to 7
    {
        juce::String mask;

        for (int slot = 0; slot < 7; ++slot)
            mask << (session.getEngine().isArmed (slot) ? "1" : "0");

        return mask;
    }

    // The inverse of armedTracks(): any character but '1' disarms its track.
    void setArmedTracks (const juce::String& mask)
    {
        for (int slot = 0; slot < 7; ++slot)
            session.getEngine().setArmed (slot, mask[slot] == '1');
    }

    std::unique_ptr<OscController> controller;
};

/** liblo's oscdump on the feedback port while the message loop runs. */
juce::StringArray dumpFeedback (int ms)
{
    // oscdump's output is read after it is killed, one line per message it received; its first 300
    // ms are spent binding, so only the second pump is the span counted.
    SpawnedProgram dump ({ "oscdump", "-L", juce::String (feedbackPort) });
    pump (300); // oscdump is listening
    pump (ms);
    dump.kill();
    return juce::StringArray::fromLines (dump.readOutput (1000).trim());
}
} // namespace

TEST (OscController, RecordAndStopByTheirTruthValue)
{
    struct Case
    {
        bool recordingBefore;
        const char* address;
        juce::StringArray arguments;
        bool recordingAfter;
    };

    // From the table: a bare /record toggles; with an argument, an int counts as true unless 0 ("i
    // -3" stops), a float only above 0.5, and a string never; /play alone neither starts nor
    // stops; addresses are matched case by case, so "/Record" and "/STOP" do nothing.
    const Case cases[] = {
        { false, "/record", {}, true },
        { true, "/record", {}, false },
        { false, "/record", { "i 1" }, true },
        { false, "/record", { "f 1.0" }, true },
        { false, "/record", { "i 0" }, false },
        { false, "/record", { "f 0.5" }, false },
        { false, "/record", { "s on" }, false },
        { true, "/record", { "i 0" }, true },
        { true, "/stop", { "f 0.51" }, false },
        { true, "/stop", { "f 0.5" }, true },
        { true, "/stop", { "i 0" }, true },
        { true, "/stop", {}, false },
        { true, "/stop", { "i -3", "s ignored" }, false },
        { true, "/play", { "i 1" }, true },
        { false, "/play", {}, false },
        { false, "/Record", {}, false },
        { true, "/STOP", {}, true },
    };

    OscRig rig;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.address) + " " + c.arguments.joinIntoString (" "));

        // Each case begins from a finished, stopped session; a take is started from the screen
        // only where the case needs recording beforehand.
        finishTake (rig.session);

        if (c.recordingBefore)
            rig.session.execute (RecorderCommand::start (screenSource));

        rig.send (c.address, c.arguments);
        EXPECT_EQ (rig.session.isRecording(), c.recordingAfter);
    }

    // The toggle decides as each arrives: two quick "/record"s make one take (of
    // eight tracks: commands run in the order they arrive, so the marker
    // disarms track 8 only after the take has started).
    finishTake (rig.session);
    const auto filesBefore = rig.temp.wavFiles().size();
    // The first /record goes bare and the second through send(), so the marker proves both
    // arrived: one started the take and the other stopped it, giving one file per track, eight in
    // all.
    ASSERT_TRUE (oscSend (receivePort, "/record"));
    rig.send ("/record", {});
    EXPECT_FALSE (rig.session.isRecording());
    finishTake (rig.session);
    EXPECT_EQ (rig.temp.wavFiles().size(), filesBefore + 8);
}

TEST (OscController, MarkersDuringATakeWithAnOptionalName)
{
    OscRig rig;
    FakeAudioDevice device (48000.0, 512, 8);
    // The device is started before feeding so that the engine has a sample rate and block size for
    // the feeder's blocks.
    rig.session.getEngine().audioDeviceAboutToStart (&device);
    EngineFeeder feeder (rig.session.getEngine(), 8, 512);

    // With no take running, a marker is dropped rather than kept for later.
    rig.send ("/marker", { "s ignored" }); // no take: nothing
    rig.session.execute (RecorderCommand::start (screenSource));
    // Nothing more is fed after these 1024 frames, so every marker below lands at position 1024.
    feeder.feed (1024);

    // From the expected names: a string argument names the marker; no argument, an int, or an
    // empty string gives the default "Marker N", numbered by the marker's place in the take.
    for (const auto& arguments : { juce::StringArray { "s Chorus" }, juce::StringArray(), juce::StringArray { "i 5" }, juce::StringArray { "s" } })
        rig.send ("/marker", arguments);

    rig.send ("/Marker", { "s case counts" });
    finishTake (rig.session);

    juce::StringArray names;

    for (const auto& marker : rig.session.getMarkers())
        names.add (juce::String (marker.position) + " " + marker.name);

    EXPECT_EQ (names.joinIntoString (","), "1024 Chorus,1024 Marker 2,1024 Marker 3,1024 Marker 4");
}

TEST (OscController, ArmsTracksByTheirAddress)
{
    struct Case
    {
        const char* address;
        juce::StringArray arguments;
        const char* before;
        const char* after;
        // Track 8 is the send() marker, so a message that arms or disarms every track must state
        // where it leaves track 8, or the wait would end before the marker arrived.
        bool lastTrack = true; // where a message arms every track, its state
    };

    // From the table: track 0, "all" and an empty number address every track; "+3" and "/rec/arm"
    // reach track 3; with no argument or a string argument nothing is armed; numbers out of range,
    // an address with its case changed, a missing number or extra path segments change nothing.
    const Case cases[] = {
        { "/track/2/arm", { "i 1" }, "1011111", "1111111" },
        { "/track/2/recarm", { "f 0.0" }, "1111111", "1011111" },
        { "/track/2/arm", { "s yes" }, "1111111", "1011111" },
        { "/track/2/arm", {}, "1111111", "1111111" },
        { "/track/7/arm", { "i 0" }, "1111111", "1111110" },
        { "/track/0/arm", { "i 1" }, "0000000", "1111111", true },
        { "/track/all/arm", { "i 0" }, "1111111", "0000000", false },
        { "/track//arm", { "f 1.0" }, "0100000", "1111111", true },
        { "/track/+3/arm", { "i 0" }, "1111111", "1101111" },
        { "/track/3/rec/arm", { "i 0" }, "1111111", "1101111" },
        { "/track/99/arm", { "i 0" }, "1111111", "1111111" },
        { "/track/-1/arm", { "i 0" }, "1111111", "1111111" },
        { "/track/99999999999/arm", { "i 0" }, "1111111", "1111111" },
        { "/track/3/ARM", { "i 0" }, "1111111", "1111111" },
        { "/Track/3/arm", { "i 0" }, "1111111", "1111111" },
        { "/track/arm", { "i 0" }, "1111111", "1111111" },
        { "/track/1/2/3/arm", { "i 0" }, "1111111", "1111111" },
    };

    OscRig rig;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.address) + " " + c.arguments.joinIntoString (" "));
        rig.setArmedTracks (c.before);
        rig.send (c.address, c.arguments, c.lastTrack);
        EXPECT_EQ (rig.armedTracks(), c.after);
    }

    // Arming is the engine's business during a take too, with the screen locked.
    rig.session.execute (RecorderCommand::lock (screenSource, true));
    rig.session.execute (RecorderCommand::start (screenSource));
    rig.setArmedTracks ("1111111");
    rig.send ("/track/4/arm", { "i 0" });
    EXPECT_EQ (rig.armedTracks(), "1110111");
    finishTake (rig.session);
}

// Arming changes during a take keep every track in time: a track disarmed and
// armed again has silence for the time between; one first armed late starts
// its file where it joined; one disarmed to the end stops there. None of them
// raises a drop, even after longer than the rings hold.
TEST (OscController, ArmingDuringATakeKeepsEveryTrackInTime)
{
    OscRig rig;
    FakeAudioDevice device (48000.0, 512, 8);
    auto& engine = rig.session.getEngine();
    engine.audioDeviceAboutToStart (&device);
    EngineFeeder feeder (engine, 8, 512);
    // Tracks 1, 2 and 4 are armed, track 3 is not; the rest of the take's arming comes from OSC
    // messages at fixed block counts.
    rig.setArmedTracks ("1101000"); // tracks 1, 2 and 4 record from the start

    // When each of tracks 2, 3 and 4 is armed (from - to, in blocks fed).
    struct Span
    {
        int track;
        juce::int64 from, to;
    };

    // 512-frame blocks; 1400 blocks is 716800 frames, just under 15 s at 48 kHz.
    constexpr juce::int64 block = 512, end = 1400;
    // Each span is a stretch of blocks during which one track is armed: track 2 is out between
    // blocks 300 and 700, track 3 joins at block 500, track 4 leaves at block 900.
    const Span spans[] = { { 1, 0, end }, { 2, 0, 300 }, { 2, 700, end }, { 3, 500, end }, { 4, 0, 900 } };
    rig.session.execute (RecorderCommand::start (screenSource));

    // Each tuple is the block count to reach, then the message to send there; the last one has no
    // address and only feeds on to the end of the take.
    for (const auto& [at, address, state] : { std::tuple { 300, "/track/2/arm", "i 0" }, std::tuple { 500, "/track/3/arm", "i 1" }, std::tuple { 700, "/track/2/arm", "i 1" }, std::tuple { 900, "/track/4/recarm", "i 0" }, std::tuple { (int) end, "", "" } })
    {
        // Feeds just what is missing to reach the block count: at 300 that is 153600 frames, then
        // 256000 - 153600 = 102400 more at 500.
        feeder.feed (at * block - feeder.framesFed());

        if (juce::String (address).isNotEmpty())
            rig.send (address, { state });
    }

    finishTake (rig.session);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 0);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).writeErrors, 0);

    for (int track = 1; track <= 4; ++track)
    {
        SCOPED_TRACE (track);
        // Each track must have left exactly one file, found by its "_Track_0N" suffix.
        const auto files = rig.temp.get().findChildFiles (juce::File::findFiles, false, "*_Track_0" + juce::String (track) + ".wav");
        ASSERT_EQ (files.size(), 1);
        bool overlaps = false;
        const auto timeline = trackTimeline (files, overlaps);
        EXPECT_FALSE (overlaps);

        // `first` is where the track's earliest span begins and `last` where its latest ends, in
        // frames: for track 3 they are 256000 and 716800, for track 4 0 and 460800.
        juce::int64 first = -1, last = 0;

        for (const auto& span : spans)
            if (span.track == track)
            {
                first = first < 0 ? span.from * block : first;
                last = span.to * block;
            }

        // A file runs only to the end of its last armed span, so a track disarmed early stops
        // there.
        ASSERT_EQ ((juce::int64) timeline.size(), last);

        for (juce::int64 p = 0; p < last; ++p)
        {
            bool armed = false;

            for (const auto& span : spans)
                armed = armed || (span.track == track && p >= span.from * block && p < span.to * block);

            // Before the track's first span there must be no sample at all; inside a span, the
            // feeder's test value for that channel and position; in a gap, silence (0).
            const std::optional<int> expected = p < first ? std::nullopt : std::optional<int> (armed ? TestSignal::value24 (track - 1, p) : 0);
            ASSERT_EQ (timeline[(size_t) p], expected) << "position " << p;
        }
    }
}

TEST (OscController, IgnoresBundlesAndMalformedPackets)
{
    OscRig rig;

    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", receivePort));
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/record"));
    bundle.addElement (juce::OSCMessage ("/track/1/arm", 0));
    ASSERT_TRUE (sender.send (bundle));

    // Raw datagrams send bytes the OSC sender would never build.
    juce::DatagramSocket raw;
    const std::string packets[] = {
        std::string ("/record\0", 8), // no type tags
        std::string ("/record\0,i\0\0", 12), // argument missing
        std::string ("/track/1/arm\0\0\0\0,x\0\0\0\0\0\0", 24), // unknown type
        std::string (3, '/'),
        std::string (60000, 'x'),
    };

    for (const auto& packet : packets)
        raw.write ("127.0.0.1", receivePort, packet.data(), (int) packet.size());

    // /play while stopped changes nothing, so it is a harmless message for the marker to follow;
    // if any bundle or bad packet had been acted on, recording or track 1's arming would show it.
    rig.send ("/play", {});
    EXPECT_FALSE (rig.session.isRecording());
    EXPECT_EQ (rig.armedTracks(), "1111111");
}

TEST (OscController, SendsEveryTracksPeakLevelThirtyTimesASecond)
{
    {
        // A project with no tracks sends no level messages at all.
        OscRig empty ((ProjectDef()));
        ASSERT_EQ (empty.session.getEngine().trackCount(), 0);
        EXPECT_TRUE (dumpFeedback (500).isEmpty());
    }

    auto project = ProjectDef::makeDefault (4);
    project.tracks[3].armed = false; // reported all the same
    OscRig rig (project);

    FakeAudioDevice device (48000.0, 512, 4);
    rig.session.getEngine().audioDeviceAboutToStart (&device);
    // Channel 0 is at full scale and channel 1 at -0.5, so the levels expected are 1 and 0.5: the
    // peak's size, not its sign.
    EngineFeeder feeder (rig.session.getEngine(), 4, 512, [] (int channel, juce::int64) -> float
                         { return channel == 0 ? 1.0f : channel == 1 ? -0.5f
                                                                     : 0.0f; });
    feeder.feed (2048);
    ASSERT_EQ (rig.session.getEngine().getPPMLevel (0), 1.0f);

    const auto lines = dumpFeedback (2000);
    ASSERT_GT (lines.size(), 8);

    // Whole ticks of /track/1/vu .. /track/4/vu in order, from a port of its own.
    const char* expected[] = { "/track/1/vu f 1.000000", "/track/2/vu f 0.500000", "/track/3/vu f 0.000000", "/track/4/vu f 0.000000" };
    int first = 0;

    // oscdump may begin in the middle of a tick, so counting starts at the first /track/1/vu line.
    while (first < lines.size() && ! lines[first].contains ("/track/1/vu"))
        ++first;

    int ticks = 0;

    // Lines are taken four at a time, one tick each; an unfinished group at the end is not
    // counted.
    for (int i = first; i + 4 <= lines.size(); i += 4, ++ticks)
        for (int t = 0; t < 4; ++t)
            ASSERT_EQ (lines[i + t].fromFirstOccurrenceOf (" ", false, false), expected[t]) << i + t;

    // The rate from oscdump's arrival times (NTP format, hex seconds.fraction).
    const auto arrival = [&lines] (int i)
    {
        // Each line begins with oscdump's time stamp: hex seconds, a dot, then a hex fraction of
        // 2^32.
        const auto stamp = lines[i].upToFirstOccurrenceOf (" ", false, false);
        return (double) stamp.upToFirstOccurrenceOf (".", false, false).getHexValue64()
               + (double) stamp.fromFirstOccurrenceOf (".", false, false).getHexValue64() / 4294967296.0;
    };
    const int last = first + 4 * (ticks - 1);
    // Ticks minus one intervals over the time between the first and last counted tick: 49
    // intervals in 1.633 s gives 30 per second.
    const double rate = (ticks - 1) / (arrival (last) - arrival (first));
    // In two seconds at 30 per second, about 60 ticks are due; 40 leaves room for a slow start.
    EXPECT_GE (ticks, 40);
    EXPECT_NEAR (rate, 30.0, 3.0); // the message loop's timers are not exact
}

TEST (OscController, ATakenReceivePortLeavesTheScreenWorkingAndTheFeedbackFlowing)
{
    // Another program holds the port without sharing it.
    const int takenPort = freePort (true);
    // A plain UDP socket bound to every interface on the port, so the controller cannot receive
    // there.
    const int blocker = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) takenPort);
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    ASSERT_EQ (::bind (blocker, (const sockaddr*) &address, sizeof (address)), 0);

    {
        OscRig rig (ProjectDef::makeDefault (2), takenPort);
        ASSERT_TRUE (oscSend (takenPort, "/record"));
        pump (300);
        EXPECT_FALSE (rig.session.isRecording());
        // Levels still go out on the feedback port though the receive port could not be had.
        EXPECT_GT (dumpFeedback (300).size(), 4);

        rig.session.execute (RecorderCommand::start (screenSource));
        EXPECT_TRUE (rig.session.isRecording());
        finishTake (rig.session);
    }

    ::close (blocker);
}

TEST (OscController, TakesCommandsOnlyFromTheControllersHost)
{
    using namespace std::string_literals;
    // A whole OSC message by hand: the address padded to 8 bytes, then an empty type tag list
    // padded to 4.
    const auto record = "/record\0,\0\0\0"s;

    // The same "/record" from 127.0.0.1 (oscsend) and from 127.0.0.2.
    const auto startsFrom = [&] (const juce::String& controller)
    {
        bool fromOne = false, fromTwo = false;
        {
            OscRig rig (ProjectDef::makeDefault (1), receivePort, controller);
            // Gives the controller's host lookup time to finish before the first datagram.
            pump (100); // the guard has looked the controller up
            EXPECT_TRUE (oscSend (receivePort, "/record"));
            fromOne = pumpUntil ([&]
                                 { return rig.session.isRecording(); },
                                 500);
            finishTake (rig.session);

            juce::DatagramSocket other;
            EXPECT_TRUE (other.bindToPort (0, "127.0.0.2"));
            other.write ("127.0.0.1", receivePort, record.data(), (int) record.size());
            fromTwo = pumpUntil ([&]
                                 { return rig.session.isRecording(); },
                                 500);
            finishTake (rig.session);
        }
        return std::pair { fromOne, fromTwo };
    };

    // A controller named by address or by a name that resolves accepts only its own host; one that
    // does not resolve accepts no one.
    EXPECT_EQ (startsFrom ("127.0.0.1"), std::pair (true, false));
    EXPECT_EQ (startsFrom ("localhost"), std::pair (true, false));
    EXPECT_EQ (startsFrom ("127.0.0.2"), std::pair (false, true));
    EXPECT_EQ (startsFrom ("no-such-host.invalid"), std::pair (false, false));
}

TEST (OscController, NoOtherProgramReachesTheDecoderAroundTheGuard)
{
    using namespace std::string_literals;
    const auto record = "/record\0,\0\0\0"s;

    OscRig rig (ProjectDef::makeDefault (1));
    // The decoder listens on a port of its own, apart from the one the guard receives on.
    const int decoderPort = rig.controller->getDecoderPort();
    ASSERT_GT (decoderPort, 0);
    ASSERT_NE (decoderPort, receivePort);

    // From the controller's own host, straight to the loopback port JUCE reads.
    juce::DatagramSocket local;
    ASSERT_TRUE (local.bindToPort (0, "127.0.0.1"));
    ASSERT_EQ (local.write ("127.0.0.1", decoderPort, record.data(), (int) record.size()), (int) record.size());
    EXPECT_FALSE (pumpUntil ([&]
                             { return rig.session.isRecording(); },
                             500));

    // The way through the guard still works.
    EXPECT_TRUE (oscSend (receivePort, "/record"));
    EXPECT_TRUE (pumpUntil ([&]
                            { return rig.session.isRecording(); }));
    finishTake (rig.session);
}

TEST (OscController, AControllerNameThatDoesNotResolveNeverStallsTheScreen)
{
    // A failed lookup takes tens of milliseconds where a resolver is configured:
    // one per datagram would be eight per tick here, on the message thread.
    OscRig rig (ProjectDef::makeDefault (8), receivePort, "no-such-host.invalid");

    // Counts timer ticks on the message thread; if datagram handling blocked that thread, ticks
    // would be lost.
    struct Probe final : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } probe;

    probe.startTimerHz (30);
    pump (1000);
    // At 30 Hz a second holds 30 ticks; 24 leaves room for the timer's own slack.
    EXPECT_GE (probe.ticks, 24);
}

TEST (OscPacketGuard, PassesOnlyWhatTheDecoderCanTakeSafely)
{
    using namespace std::string_literals;
    // A 32-bit value as four bytes, most significant first.
    const auto i32 = [] (juce::uint32 v)
    { return std::string { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v }; };
    const auto record = "/record\0,\0\0\0"s;
    // The address padded to 16 bytes, the type tags ",i" padded to 4, then the int 1: 24 bytes in
    // all.
    const auto arm = "/track/1/arm\0\0\0\0,i\0\0"s + i32 (1);
    // A bundle header, an 8-byte time tag of 0x01 bytes, then the element's size and the element.
    const auto bundleOf = [&] (const std::string& element)
    { return "#bundle\0"s + std::string (8, '\1') + i32 ((juce::uint32) element.size()) + element; };

    // Ten levels of nesting must be refused, though two pass.
    std::string deep = arm;
    for (int i = 0; i < 10; ++i)
        deep = bundleOf (deep);

    // The third case carries a string with a well-formed multi-byte UTF-8 sequence, a float, a
    // 3-byte blob padded to 4, and an r value; the bundle that claims 6 bytes holds a 12-byte
    // message, so its sizes disagree.
    const std::pair<std::string, bool> cases[] = {
        { record, true },
        { arm, true },
        { "/a\0\0,sfbr\0\0\0"s + "x\xc3\xa9\0"s + i32 (0) + i32 (3) + "abc\0"s + i32 (7), true },
        { bundleOf (arm), true },
        { bundleOf (bundleOf (record)), true },
        { "/record\0"s, false }, // no type tags (the decoder needs them)
        { arm.substr (0, 20), false }, // argument cut off
        { "/tr\xf0\0\0\0\0,i\0\0"s + i32 (1), false }, // broken UTF-8 in the address
        { "/a\0\0,s\0\0"s + "\xe2\x98\0\0"s, false }, // broken UTF-8 in a string
        { "/a\0\0,x\0\0"s + i32 (1), false }, // unknown type
        { "/a\0\0,b\0\0"s + i32 (0xfffffff0), false }, // blob larger than the packet
        { "/record\0,\0\0\1"s, false }, // padding not zero
        { "record\0\0,\0\0\0"s, false }, // no leading slash
        { "#bundle\0"s + std::string (8, '\1') + i32 (6) + record, false },
        { deep, false }, // nested too deep
        { ""s, false },
        { "/ab"s, false },
    };

    // The packet's own length is passed, so embedded zero bytes count.
    for (const auto& [packet, wellFormed] : cases)
        EXPECT_EQ (OscPacketGuard::isWellFormed (packet.data(), packet.size()), wellFormed) << juce::String (juce::CharPointer_UTF8 (packet.c_str())).quoted();
}
