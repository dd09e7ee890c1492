// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/JuceCompat.h"
#include "ui/MeterMath.h"
#include "ui/TextFit.h"

#include <gtest/gtest.h>

// The cases follow position = (20·log10 (level) + 60) / 60, clamped to 0..1. For example, 0.01 is
// -40 dB, which gives 20/60. 0.5 is about -6.02 dB, which gives about 0.8997. 0.001 sits exactly
// at -60 dB, so it maps to 0, and anything quieter or not positive maps to 0 as well. 4.0 is about
// +12 dB and is clamped to 1.
TEST (MeterMath, LevelsMapLinearlyInDecibelsBetweenMinus60AndZero)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { 0.0005f, 0.0f },
        { 0.001f, 0.0f },
        { 0.01f, 20.0f / 60.0f },
        { 0.5f, (20.0f * std::log10 (0.5f) + 60.0f) / 60.0f },
        { 1.0f, 1.0f },
        { 4.0f, 1.0f },
    };

    for (const auto& [level, position] : cases)
        EXPECT_NEAR (MeterMath::linToMeterPos (level), position, 1e-6f) << level;
}

TEST (MeterMath, DecibelReadouts)
{
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "-inf" },
        { -1.0f, "-inf" },
        { 0.000001f, "-inf" },
        { 0.0005f, "-60" },
        { 0.07f, "-23" },
        { 0.1f, "-20" },
        { 0.5f, "-6.0" },
        { 1.0f, "0.0" },
        { 0.99999f, "0.0" },
        { 0.9f, "-0.9" },
        { 1.2f, "1.6" },
    };

    for (const auto& [level, text] : cases)
        EXPECT_EQ (MeterMath::levelToDbString (level), text) << level;
}

TEST (MeterMath, BarsFallBy15PercentAndPeaksHold45TicksThenFall3Percent)
{
    MeterMath::Ballistics meter;
    meter.tick (1.0f, 0.5f);
    EXPECT_EQ (meter.displayPpm, 1.0f);
    EXPECT_EQ (meter.displayVu, 0.5f);
    EXPECT_EQ (meter.peakHold, 1.0f);

    // All 45 silent ticks of the hold must leave the peak at exactly 1.0; ASSERT stops the test at
    // the first tick that lets it fall early.
    for (int tick = 1; tick <= 45; ++tick)
    {
        meter.tick (0.0f, 0.0f);
        ASSERT_EQ (meter.peakHold, 1.0f) << "tick " << tick;
    }

    // After 45 silent ticks the bar has fallen from 1.0 to 0.85^45, about 0.00067.
    EXPECT_NEAR (meter.displayPpm, std::pow (0.85f, 45.0f), 1e-6f);
    meter.tick (0.0f, 0.0f);
    // The 46th silent tick ends the hold, so the peak falls once: 1.0 × 0.97.
    EXPECT_FLOAT_EQ (meter.peakHold, 0.97f);
    meter.tick (0.2f, 0.0f);
    // 0.2 is below the falling peak of 0.97, so it starts no new hold, and the peak keeps falling
    // to 0.9409.
    EXPECT_FLOAT_EQ (meter.peakHold, 0.97f * 0.97f);
    EXPECT_EQ (meter.displayPpm, 0.2f); // a new level above the falling bar shows at once

    meter.tick (0.99f, 0.0f); // a higher peak is held again
    EXPECT_EQ (meter.peakHold, 0.99f);
    // A new, higher peak restarts the hold count at 45.
    EXPECT_EQ (meter.peakHoldTicks, 45);
}

// A level at or below -60 dB gets a negative position, meaning no marker is drawn. For example,
// 0.1 is -20 dB, which gives 40/60, and 3.0 is clamped to 1.
TEST (MeterMath, PeakMarkerOnlyForPeaksAboveMinus60)
{
    EXPECT_LT (MeterMath::peakMarkerPos (0.0f), 0.0f);
    EXPECT_LT (MeterMath::peakMarkerPos (0.0005f), 0.0f);
    EXPECT_EQ (MeterMath::peakMarkerPos (1.0f), 1.0f);
    EXPECT_EQ (MeterMath::peakMarkerPos (3.0f), 1.0f);
    EXPECT_NEAR (MeterMath::peakMarkerPos (0.1f), 40.0f / 60.0f, 1e-6f);
}

// Text that fits comes back unchanged. Text that does not fit keeps the same number of characters
// from its start and its end, give or take one, around an ellipsis. The result is as long as the
// room allows.
TEST (TextFit, NamesAndPathsAreCutInTheMiddle)
{
    const auto font = JuceCompat::font (8.0f);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const auto width = [&] (const juce::String& text)
    { return JuceCompat::textWidth (font, text); };

    EXPECT_EQ (TextFit::elideMiddle ("Kick", font, width ("Kick")), "Kick");

    for (const auto* name : { "Snare Top", "Snare Bottom", "RF01 Lead Vocal", "/media/root/SSD/Gig 12/Takes" })
    {
        const juce::String text (name);

        // The three rooms are one pixel short of the full width, 60% of it and 30% of it.
        for (const float room : { width (text) - 1.0f, width (text) * 0.6f, width (text) * 0.3f })
        {
            const auto cut = TextFit::elideMiddle (text, font, room);
            const auto head = cut.upToFirstOccurrenceOf (ellipsis, false, false);
            const auto tail = cut.fromFirstOccurrenceOf (ellipsis, false, false);
            EXPECT_LE (width (cut), room) << cut;
            EXPECT_TRUE (cut.contains (ellipsis)) << cut;
            EXPECT_TRUE (text.startsWith (head) && text.endsWith (tail)) << cut;
            EXPECT_LE (std::abs (head.length() - tail.length()), 1) << cut;

            // Not a character more would fit (one more goes to the shorter end).
            const int more = head.length() + tail.length() + 1;
            // This builds the cut with one more character and checks that it is too wide. For
            // example, head 4 and tail 3 give more = 8, which builds head 4 and tail 4. Head 3 and
            // tail 3 give more = 7, which builds head 4 and tail 3.
            const auto longer = text.substring (0, more - more / 2) + ellipsis + text.substring (text.length() - more / 2);
            EXPECT_GT (width (longer), room) << cut;
        }
    }

    // With room for no character, only the ellipsis is left.
    EXPECT_EQ (TextFit::elideMiddle ("Snare Top", font, 1.0f), ellipsis);
}
