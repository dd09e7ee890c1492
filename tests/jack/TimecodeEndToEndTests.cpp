// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Takes stamped from linear timecode played by our feeder into a JACK input
// of a real (dummy-backend) server.
#include "JackRig.h"
#include "support/MessageLoop.h"
#include "support/RiffReader.h"
#include "support/TakeSteps.h"
#include "support/TestFiles.h"
#include "support/TestSignal.h"

#include <csignal>

#include <gtest/gtest.h>

namespace
{
constexpr int ltcInput = 4; // the feeder's channel 5
constexpr int feederChannels = 5;

/** Three armed tracks on inputs 2..4, their time reference from LTC on input 5. */
ProjectDef timecodeProject (const juce::String& frameRate)
{
    auto project = ProjectDef::makeDefault (3);

    for (int t = 0; t < 3; ++t)
        project.tracks[(size_t) t].inputChannel = t + 1;

    project.timeReference = ProjectDef::TimeReference::ltc;
    project.ltcInput = ltcInput;
    project.frameRate = frameRate;
    return project;
}

/** The feeder plays LTC from `label` at `rate` on channel 5 while it lives. */
struct LtcFeederSetting
{
    LtcFeederSetting (const char* rate, const char* label)
    {
        ::setenv ("MOLVANE_FEEDER_LTC", (juce::String (ltcInput + 1) + "," + rate + "," + label).toRawUTF8(), 1);
    }

    ~LtcFeederSetting() { ::unsetenv ("MOLVANE_FEEDER_LTC"); }
};

juce::Array<juce::File> sortedWavs (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    files.sort();
    return files;
}

/** The feeder's frame count at a file's first sample, which its first sample
    gives modulo 32768: the one nearest `near`. The file records channel `channel`. */
juce::int64 feederFrameAtStart (const WavContents& wav, int channel, juce::int64 near)
{
    const int stamp = TestSignal::frameOf (wav.samples.front());
    EXPECT_EQ (wav.samples.front(), TestSignal::value24 (channel, stamp));
    const auto offset = ((stamp - near) % 32768 + 32768 + 16384) % 32768 - 16384;
    return near + offset;
}

/** Where the timecode the feeder played stood at a file's first sample: its
    time reference, within the decoder's sample or two at the rates whose
    frames are not a whole number of samples long. */
void expectStampedWhereTheTimecodeStood (const juce::File& file, int channel, const TimecodeRate& rate, juce::int64 firstFrame, int tolerance)
{
    SCOPED_TRACE (file.getFileName());
    const auto wav = readWav (file);
    ASSERT_FALSE (wav.samples.empty());
    const auto reference = wav.metadata["bwav time reference"].getLargeIntValue();
    const auto midnightToFirst = rate.samplesOf (firstFrame, 48000);
    const auto frame = feederFrameAtStart (wav, channel, reference - midnightToFirst);
    EXPECT_NEAR ((double) reference, (double) (midnightToFirst + frame), tolerance);

    const auto label = rate.label (rate.frameAt (reference, 48000));
    EXPECT_TRUE (wav.metadata["bwav description"].endsWith (" | Timecode: " + label)) << wav.metadata["bwav description"];
    const auto riff = RiffFile::read (file);
    ASSERT_NE (riff.find ("iXML"), nullptr);
    const auto ixml = juce::XmlDocument::parse (riff.find ("iXML")->body.toString());
    ASSERT_NE (ixml, nullptr);
    const auto* speed = ixml->getChildByName ("SPEED");
    EXPECT_EQ (speed->getChildElementAllSubText ("TIMECODE_FLAG", {}), rate.flag());
    EXPECT_EQ (speed->getChildElementAllSubText ("TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", {}), juce::String (reference & 0xffffffff));
    EXPECT_EQ (speed->getChildElementAllSubText ("TIMECODE_RATE", {}), rate.pulledDown ? juce::String (rate.nominal * 1000) + "/1001" : juce::String (rate.nominal) + "/1");
    EXPECT_TRUE (ixml->getChildElementAllSubText ("USER", {}).contains ("START_TIMECODE=" + label));
}
} // namespace

// At 25, 29.97 drop-frame and 23.976 fps, from labels near midnight and
// noon: every file of a take carries the time reference of the timecode at
// its first sample, whatever frame rate the project names.
TEST (TimecodeEndToEnd, ATakeIsStampedFromTheLtcOnAnInputToTheSampleAtEachRate)
{
    JackRig rig;
    ASSERT_EQ (rig.open(), "");
    rig.engine.loadProject (timecodeProject ("25"));

    struct Case
    {
        const char* feederRate;
        const char* label;
        int h, m, s, f;
        int tolerance;
    };

    for (const auto& c : { Case { "25", "10:00:00:00", 10, 0, 0, 0, 0 }, Case { "29.97DF", "23:59:50;00", 23, 59, 50, 0, 2 }, Case { "23.976", "12:34:56:07", 12, 34, 56, 7, 2 } })
    {
        SCOPED_TRACE (c.feederRate);
        TempFolder temp;
        const LtcFeederSetting ltc (c.feederRate, c.label);
        auto rate = *TimecodeRate::fromName (juce::String (c.feederRate).upToFirstOccurrenceOf ("DF", false, false));
        rate.dropFrame = juce::String (c.feederRate).endsWith ("DF");

        // The last case's generator is heard until this one's frames come.
        ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, feederChannels));
        ASSERT_TRUE (pumpUntil ([&]
                                { const auto r = rig.engine.timecodeReading(); return r.present && r.rateMeasured && r.last->rate == rate; },
                                3000));

        TakeSettings settings;
        settings.folder = temp.get();
        settings.timeReference = ProjectDef::TimeReference::ltc;
        rig.engine.startRecording (settings);
        pump (1000);
        rig.engine.stopRecording();
        rig.engine.waitUntilFinished();

        EXPECT_TRUE (rig.engine.takeTimecodeSource() == RecorderEngine::TimecodeSource::ltc);
        const auto files = sortedWavs (temp.get());
        ASSERT_EQ (files.size(), 3);

        for (int t = 0; t < 3; ++t)
            expectStampedWhereTheTimecodeStood (files[t], t + 1, rate, rate.frameOf (c.h, c.m, c.s, c.f), c.tolerance);
    }
}

// The LTC unplugged before REC: the status says NO LTC, REC is warned and
// records, stamped by the timecode counted on from the last frame (the
// generator ran on unheard, so the stamp is where it stood). Plugged in
// mid-take it agrees with the take's count, and unplugged again the log says so.
TEST (TimecodeEndToEnd, WithoutLtcATakeIsWarnedRunsOnFromTheLastFrameAndItsLogFollowsTheLtc)
{
    TempFolder temp;
    const LtcFeederSetting ltc ("25", "09:59:58:00");
    JackSession jack;
    ASSERT_TRUE (jack.error.isEmpty()) << jack.error;
    auto& [rig, error, session, screen] = jack;
    session.loadProject (timecodeProject ("29.97"));
    session.setOutputDirectory (temp.get());
    ASSERT_TRUE (rig.startFeeder (MOLVANE_JACK_FEEDER, feederChannels));

    ASSERT_TRUE (pumpUntil ([&]
                            { return session.picture()->timecode.state == "LTC" && session.picture()->conditions.size() == 1; },
                            3000));
    EXPECT_EQ (session.picture()->statusText, "LTC 25 FPS, PROJECT 29.97");
    EXPECT_EQ (session.picture()->timecode.rate, "25 fps");

    rig.signalFeeder (SIGUSR1);
    ASSERT_TRUE (pumpUntil ([&]
                            { return session.picture()->timecode.state == "FREE RUN"; },
                            2000));
    EXPECT_EQ (session.picture()->statusText, "NO LTC");

    const auto outcome = session.execute (RecorderCommand::start (screenSource));
    EXPECT_TRUE (outcome.result == CommandOutcome::Result::warned);
    EXPECT_TRUE (outcome.reason.contains ("No LTC on input 5")) << outcome.reason;
    EXPECT_TRUE (session.isRecording());
    pump (1000);

    rig.signalFeeder (SIGUSR1);
    ASSERT_TRUE (pumpUntil ([&]
                            { return session.picture()->timecode.state == "LTC"; },
                            2000));
    pump (300);
    rig.signalFeeder (SIGUSR1);
    ASSERT_TRUE (pumpUntil ([&]
                            { return session.picture()->timecode.state == "FREE RUN"; },
                            2000));
    pump (300);
    finishTake (session);

    const TimecodeRate rate { 25 };
    const auto files = sortedWavs (temp.get());
    ASSERT_EQ (files.size(), 3);
    expectStampedWhereTheTimecodeStood (files[0], 1, rate, rate.frameOf (9, 59, 58, 0), 0);

    const auto logs = temp.get().findChildFiles (juce::File::findFiles, false, "*.log");
    ASSERT_EQ (logs.size(), 1);
    const auto log = settledText (logs[0]);
    EXPECT_TRUE (log.contains ("free-running from the last LTC frame heard: no LTC on input 5")) << log;
    EXPECT_TRUE (log.contains ("LTC back at ")) << log;
    EXPECT_TRUE (log.contains (": 0 samples (0.00 frames) from the take's count")) << log;
    EXPECT_TRUE (log.contains ("LTC lost at ")) << log;
}
