// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LtcReader.h"
#include "support/LtcSignal.h"

#include <gtest/gtest.h>

#include <thread>

TEST (TimecodeRate, LabelsFramesAndSamplesAgreeAtEveryRate)
{
    struct Case
    {
        const char* name;
        bool dropFrame;
        int h, m, s, f;
        juce::int64 frame;
        const char* label;
        juce::int64 samplesAt48k;
    };

    const Case cases[] = {
        { "25", false, 10, 0, 0, 0, 900000, "10:00:00:00", 1728000000 },
        { "24", false, 1, 0, 0, 0, 86400, "01:00:00:00", 172800000 },
        { "23.976", false, 1, 0, 0, 0, 86400, "01:00:00:00", 172972800 }, // 3603.6 s of real time
        { "29.97", false, 1, 0, 0, 0, 108000, "01:00:00:00", 172972800 },
        { "29.97", true, 1, 0, 0, 0, 107892, "01:00:00;00", 172799827 }, // 3599.9964 s: drop-frame keeps to the clock
        { "29.97", true, 0, 1, 0, 2, 1800, "00:01:00;02", 2882880 }, // the first label after the two a minute skips
        { "29.97", true, 0, 10, 0, 0, 17982, "00:10:00;00", 28799971 }, // every tenth minute skips none
        { "29.97", true, 23, 59, 59, 29, 2589407, "23:59:59;29", 4147194251 },
        { "30", false, 0, 0, 1, 0, 30, "00:00:01:00", 48000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.label);
        auto rate = *TimecodeRate::fromName (c.name);
        rate.dropFrame = c.dropFrame;

        EXPECT_EQ (rate.frameOf (c.h, c.m, c.s, c.f), c.frame);
        EXPECT_EQ (rate.label (c.frame), c.label);
        EXPECT_EQ (rate.samplesOf (c.frame, 48000), c.samplesAt48k);
        EXPECT_EQ (rate.frameAt (c.samplesAt48k, 48000), c.frame);
        EXPECT_EQ (rate.frameAt (c.samplesAt48k - 1, 48000), c.frame - 1);
        EXPECT_EQ (rate.name(), c.name);
    }

    const TimecodeRate df { 30, true, true };
    EXPECT_EQ (df.frameOf (0, 1, 0, 0), -1) << "a label drop-frame skips";
    EXPECT_EQ (df.frameOf (0, 0, 0, 30), -1);
    EXPECT_EQ (df.label (df.framesPerDay()), "00:00:00;00") << "past midnight the labels begin again";
    EXPECT_FALSE (TimecodeRate::fromName ("50").has_value());

    // Every drop-frame label of a day and back.
    for (juce::int64 frame = 0; frame < df.framesPerDay(); frame += 7)
    {
        const auto text = df.label (frame);
        ASSERT_EQ (df.frameOf (text.substring (0, 2).getIntValue(), text.substring (3, 5).getIntValue(), text.substring (6, 8).getIntValue(), text.substring (9).getIntValue()), frame) << text;
    }
}

namespace
{
// The audio callback's side: LTC into the ring at the clock, block by block,
// no faster than the reader may keep up.
struct LtcFeed
{
    LtcRing ring;
    std::atomic<juce::int64> clock { 0 };
    LtcReader reader { ring, clock };

    void play (LtcSignal& signal, double seconds, bool muted = false)
    {
        std::vector<float> block (512);

        for (int done = 0; done < seconds * 48000; done += 512)
        {
            signal.next (block.data(), 512, muted);
            ring.write (clock.load(), block.data(), 512);
            clock.store (clock.load() + 512, std::memory_order_release);

            while (clock.load() - reader.reading().readTo > LtcRing::usable / 2)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        while (reader.reading().readTo < clock.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
};
} // namespace

// Each rate played from 10:00:00:00, beginning 1000 samples into the clock:
// the time since the timecode's midnight at any place on the clock is where
// the encoder put it, to the sample at 25 and 30 fps and within the one or
// two samples of the decoder's edges elsewhere; and after LTC stops it runs on.
TEST (LtcReader, FindsTheRateAndTheTimeOfEveryFrameAndFreeRunsWithoutIt)
{
    struct Case
    {
        int nominal;
        bool pulledDown, dropFrame;
        int tolerance;
        const char* name;
    };

    for (const auto& c : { Case { 25, false, false, 0, "25" }, Case { 30, true, true, 1, "29.97" }, Case { 30, true, false, 1, "29.97" }, Case { 24, true, false, 1, "23.976" }, Case { 24, false, false, 2, "24" }, Case { 30, false, false, 0, "30" } })
    {
        SCOPED_TRACE (juce::String (c.name) + (c.dropFrame ? " DF" : ""));
        LtcFeed feed;
        feed.reader.enable (48000, std::nullopt);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

        const auto from = feed.clock.load();
        std::vector<float> silence (1000);
        feed.ring.write (from, silence.data(), 1000);
        feed.clock.store (from + 1000, std::memory_order_release);

        LtcSignal signal (48000, c.nominal, c.pulledDown, c.dropFrame, 10, 0, 0, 0);
        feed.play (signal, 2.0);

        auto reading = feed.reader.reading();
        ASSERT_TRUE (reading.present);
        ASSERT_TRUE (reading.last.has_value());
        EXPECT_TRUE (reading.rateMeasured);
        EXPECT_EQ (reading.last->rate.name(), c.name);
        EXPECT_EQ (reading.last->rate.dropFrame, c.dropFrame);

        const TimecodeRate rate = reading.last->rate;
        const auto tenOClock = rate.samplesOf (rate.frameOf (10, 0, 0, 0), 48000);
        const auto k = reading.last->frame - rate.frameOf (10, 0, 0, 0);
        EXPECT_NEAR ((double) reading.last->position, (double) (from + 1000 + signal.startSample (k)), c.tolerance);

        // Anywhere on the clock: the encoder's frame 20 begins where the reader says frame 20 does.
        const auto twentieth = from + 1000 + signal.startSample (20);
        EXPECT_NEAR ((double) reading.last->samplesSinceMidnightAt (twentieth), (double) (tenOClock + rate.samplesOf (20, 48000) - rate.samplesOf (0, 48000)), c.tolerance + 1);

        // Unplugged: gone within lostAfterSeconds, the last frame kept.
        feed.play (signal, 0.5, true);
        reading = feed.reader.reading();
        EXPECT_FALSE (reading.present);
        ASSERT_TRUE (reading.last.has_value());
        EXPECT_EQ (reading.last->frameAt (feed.clock.load()), rate.frameOf (10, 0, 0, 0) + signal.frameAt (feed.clock.load() - from - 1000));
    }
}

// The device stops for a second and starts again: what was read counts the
// second in, and the frames after the restart agree with that count.
TEST (LtcReader, ADeviceGapCountsAsTimeAndTheDecoderStartsAfresh)
{
    LtcFeed feed;
    feed.reader.enable (48000, std::nullopt);
    LtcSignal signal (48000, 25, false, false, 1, 2, 3, 4);
    feed.play (signal, 1.0);
    const auto before = *feed.reader.reading().last;

    // The generator plays on through the gap, unheard; the count takes it in.
    std::vector<float> gap (48000);
    signal.next (gap.data(), 48000);
    feed.reader.deviceRestarted (feed.clock.load(), 48000, 48000);
    feed.play (signal, 0.02, true);
    const auto counted = *feed.reader.reading().last;
    EXPECT_EQ (counted.frame, before.frame);
    EXPECT_EQ (counted.samplesSinceMidnightAt (feed.clock.load()), before.samplesSinceMidnightAt (feed.clock.load()) + 48000);

    feed.play (signal, 1.0);
    const auto after = *feed.reader.reading().last;
    EXPECT_GT (after.frame, before.frame + 25);
    EXPECT_EQ (after.samplesSinceMidnightAt (feed.clock.load()), counted.samplesSinceMidnightAt (feed.clock.load()));

    // Not reading (another project), the last frame still counts a gap in.
    feed.reader.disable();
    const auto kept = *feed.reader.reading().last;
    feed.reader.deviceRestarted (feed.clock.load(), 4800, 48000);
    EXPECT_EQ (feed.reader.reading().last->position, kept.position - 4800);
    feed.reader.enable (48000, std::nullopt);

    // A device at another rate: what was read is forgotten.
    feed.reader.deviceRestarted (feed.clock.load(), 0, 44100);
    feed.play (signal, 0.3, true);
    EXPECT_FALSE (feed.reader.reading().last.has_value());
}
