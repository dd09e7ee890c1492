// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterViewTestRig.h"
#include "support/TakeSteps.h"
#include "support/TestFiles.h"
#include "ui/TrackStrip.h"

namespace
{
const juce::Colour meterWell { 0xff0a0a0a }, waveWell { 0xff0d0d0d }, background { 0xff141414 };
const juce::Colour green { 0xff22bb44 }, yellow { 0xffd4cc00 }, red { 0xffee2222 };

// A 600 x 68 strip: meter well x 184..595 (W = 412), rows 3..16; waveform well
// x from 184, rows 22..65, centre line at y = 44, full scale 20.24 px.
constexpr int wellX = 184, wellW = 412, meterRow = 10, centre = 44;

struct StripFixture : public testing::Test
{
    StripFixture() { strip.setSize (600, 68); }

    juce::Image tickAndPaint (int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            strip.advance (true);

        return snapshot (strip);
    }

    bool traceAt (const juce::Image& image, int column, int y) const
    {
        return pixel (image, wellX + column, y) != waveWell;
    }

    MeterViewTestRig rig { 1 };
    TrackStrip strip { 0, rig.session };
};
} // namespace

TEST_F (StripFixture, FullScaleFillsTheWellWithZonesAtPoint7AndPoint9AndThePeakJustBeyond)
{
    rig.feedColumns ({ 1.0f });
    const auto image = tickAndPaint();

    const int yellowStart = (int) (0.7f * (float) wellW), redStart = (int) (0.9f * (float) wellW);
    EXPECT_EQ (pixel (image, wellX, meterRow), green);
    EXPECT_EQ (pixel (image, wellX + yellowStart - 1, meterRow), green);
    EXPECT_EQ (pixel (image, wellX + yellowStart + 1, meterRow), yellow); // +0 carries the -18 dB grid line
    EXPECT_EQ (pixel (image, wellX + redStart - 1, meterRow), yellow);
    EXPECT_EQ (pixel (image, wellX + redStart + 1, meterRow), red); // +0 carries the -6 dB grid line
    EXPECT_EQ (pixel (image, wellX + wellW - 1, meterRow), red);
    EXPECT_EQ (pixel (image, wellX + wellW, meterRow), juce::Colours::white); // peak marker at x + W
    EXPECT_EQ (pixel (image, wellX + wellW + 1, meterRow), juce::Colours::white);
    EXPECT_EQ (pixel (image, wellX + wellW + 2, meterRow), background);
    EXPECT_EQ (pixel (image, wellX, 2), background); // the well is 3 px below the top
}

TEST_F (StripFixture, LevelsAtOrBelowMinus60DrawNoBar)
{
    for (const float level : { 0.0f, 0.001f, 0.0005f })
    {
        SCOPED_TRACE (level);
        MeterViewTestRig quiet (1);
        TrackStrip s (0, quiet.session);
        s.setSize (600, 68);
        quiet.feedColumns ({ level });
        s.advance (true);
        const auto image = snapshot (s);

        EXPECT_EQ (pixel (image, wellX, meterRow), meterWell);
        EXPECT_EQ (pixel (image, wellX + 1, meterRow), meterWell);
    }
}

TEST_F (StripFixture, TheTraceGrowsFromTheLeftWithSilenceAsAFlatLine)
{
    // Digital silence at the start of a take, ten columns of signal, silence
    // again, more signal: everything so far is drawn, the silence as a line.
    std::vector<float> columns (4, 0.0f);
    columns.insert (columns.end(), 10, 0.5f);
    columns.insert (columns.end(), 3, 0.0f);
    columns.insert (columns.end(), 20, -0.5f);
    rig.feedColumns (columns);
    const auto image = tickAndPaint();

    // On the centre row the trace differs from the bare centre line far right.
    const auto lineAt = [&] (int column)
    { return pixel (image, wellX + column, centre) != pixel (image, wellX + wellW - 20, centre); };

    for (const int silent : { 0, 3, 14, 16 })
    {
        EXPECT_TRUE (lineAt (silent)) << silent;
        EXPECT_FALSE (traceAt (image, silent, centre - 2)) << silent;
    }

    EXPECT_TRUE (traceAt (image, 4, centre - 5));
    EXPECT_TRUE (traceAt (image, 13, centre - 5));
    EXPECT_FALSE (traceAt (image, 13, centre - 12)); // 0.5 reaches 10.12 px above the centre
    EXPECT_TRUE (traceAt (image, 17, centre + 5));
    EXPECT_TRUE (traceAt (image, 36, centre + 5));
    EXPECT_FALSE (lineAt (37)); // the take so far ends there
}

TEST_F (StripFixture, ZoomSpreadsOrFoldsEntries)
{
    // Entry 4 is loud, all others quiet.
    std::vector<float> columns (40, 0.1f);
    columns[4] = 0.9f;
    rig.feedColumns (columns);
    strip.advance (true);

    const auto loudAt = [this] (int column)
    { return traceAt (snapshot (strip), column, centre - 15); };

    strip.setZoom (2.0f); // entry 4 covers pixel columns 8 and 9
    EXPECT_FALSE (loudAt (7));
    EXPECT_TRUE (loudAt (8));
    EXPECT_TRUE (loudAt (9));
    EXPECT_FALSE (loudAt (10));

    strip.setZoom (0.25f); // column j folds entries 4j .. 4j + 4: entry 4 is in columns 0 and 1
    EXPECT_TRUE (loudAt (0));
    EXPECT_TRUE (loudAt (1));
    EXPECT_FALSE (loudAt (2));
    EXPECT_FALSE (traceAt (snapshot (strip), 10, centre - 1)); // 40 entries fill 10 columns

    strip.setZoom (0.05f); // drawn as 0.1: ten entries a column
    EXPECT_TRUE (loudAt (0));
    EXPECT_FALSE (traceAt (snapshot (strip), 4, centre - 1));
    EXPECT_TRUE (traceAt (snapshot (strip), 3, centre - 1));
}

TEST_F (StripFixture, AFullOverviewScrollsWithTheNewestEntryAtTheRightEdge)
{
    // 2100 columns: the copy holds the newest 2048; at zoom 1 the last 412 show.
    std::vector<float> columns (2100, 0.1f);
    columns[2100 - wellW] = 0.9f; // the oldest visible entry: pixel column 0
    columns[2100 - wellW - 1] = 0.9f; // one older: scrolled out
    columns.back() = -0.9f; // the newest: pixel column 411
    rig.feedColumns (columns);
    const auto image = tickAndPaint();

    EXPECT_TRUE (traceAt (image, 0, centre - 15));
    EXPECT_FALSE (traceAt (image, 1, centre - 15));
    EXPECT_TRUE (traceAt (image, wellW - 1, centre + 15));
    EXPECT_FALSE (traceAt (image, wellW - 2, centre + 15));
}

TEST_F (StripFixture, MarkersStandAsTicksWhereTheirSampleIsDrawn)
{
    const juce::Colour tick { 0xffe8b030 };
    TempFolder temp;
    rig.session.setOutputDirectory (temp.get());
    rig.session.execute (RecorderCommand::start (screenSource));
    rig.feedColumns (std::vector<float> (10, 0.1f));
    ASSERT_TRUE (rig.session.execute (RecorderCommand::marker (screenSource, "A")).succeeded()); // sample 5120: column 10
    rig.feedColumns (std::vector<float> (30, 0.1f));
    ASSERT_TRUE (rig.session.execute (RecorderCommand::marker (screenSource, "B")).succeeded()); // column 40, still to come
    const auto image = tickAndPaint();

    for (const int y : { 22 + 12, centre - 18, 64 })
    {
        EXPECT_EQ (pixel (image, wellX + 10, y), tick) << y;
        EXPECT_EQ (pixel (image, wellX + 40, y), tick) << y;
        EXPECT_NE (pixel (image, wellX + 9, y), tick) << y;
        EXPECT_NE (pixel (image, wellX + 11, y), tick) << y;
    }

    strip.setZoom (2.0f);
    EXPECT_EQ (pixel (snapshot (strip), wellX + 20, centre - 18), tick);

    // 447 entries, the last 412 shown: B at 5, A scrolled out at the left.
    rig.feedColumns (std::vector<float> (wellW - 5, 0.1f));
    strip.setZoom (1.0f);
    const auto scrolled = tickAndPaint();
    EXPECT_EQ (pixel (scrolled, wellX + 5, centre - 18), tick);
    EXPECT_NE (pixel (scrolled, wellX, centre - 18), tick);
    EXPECT_NE (pixel (scrolled, wellX + 10, centre - 18), tick);
    finishTake (rig.session);
}

TEST_F (StripFixture, APressOnTheArmColumnTogglesArming)
{
    ASSERT_TRUE (rig.engine.isArmed (0));
    strip.mouseDown (makePress (strip, 27.0f, 30.0f));
    EXPECT_FALSE (rig.engine.isArmed (0));
    strip.mouseDown (makePress (strip, 28.0f, 30.0f));
    EXPECT_FALSE (rig.engine.isArmed (0));
    strip.mouseDown (makePress (strip, 0.0f, 30.0f));
    EXPECT_TRUE (rig.engine.isArmed (0));
}

TEST_F (StripFixture, ANarrowStripShowsOnlyTheInformationColumn)
{
    rig.feedColumns ({ 1.0f, 1.0f });
    strip.setSize (180, 68);
    const auto image = tickAndPaint();

    EXPECT_EQ (pixel (image, 4, 10), juce::Colour (0xffcc2222)); // the armed pad
    EXPECT_EQ (pixel (image, 179, meterRow), background);
    EXPECT_EQ (pixel (image, 179, centre), background);
}

TEST_F (StripFixture, AnArmedTrackWhoseInputIsNotDeliveredSaysSoInItsLane)
{
    const auto redInLane = [] (const juce::Image& image)
    {
        int count = 0;

        for (int x = wellX; x < wellX + wellW; ++x)
            for (int y = 22; y < 66; ++y)
                count += pixel (image, x, y) == red ? 1 : 0;

        return count;
    };

    EXPECT_EQ (redInLane (tickAndPaint()), 0);

    // The track's input 5 is not among the device's one active input.
    auto project = ProjectDef::makeDefault (1);
    project.tracks[0].inputChannel = 4;
    rig.session.loadProject (project);
    EXPECT_GT (redInLane (tickAndPaint()), 20);

    rig.session.execute (RecorderCommand::arm (screenSource, 0, false));
    EXPECT_EQ (redInLane (tickAndPaint()), 0);
}
