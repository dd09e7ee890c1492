// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterViewTestRig.h"
#include "ui/AllMetersPanel.h"

TEST (AllMetersPanel, GridColumnsAndPreferredHeight)
{
    struct Case
    {
        int tracks, width, columns, height;
    };

    const Case cases[] = {
        { 8, 131, 1, 8 * 126 + 8 }, // inner 123: one column
        { 8, 137, 1, 8 * 126 + 8 }, // inner 129: still one
        { 8, 140, 2, 4 * 126 + 8 }, // inner 132: two of 66
        { 8, 500, 7, 2 * 126 + 8 }, // inner 492: 7 columns, 2 rows = 260
        { 0, 500, 7, 2 * 126 + 8 }, // no tracks: eight cards
        { 200, 938, 14, 10 * 126 + 8 }, // 128 cards
        { 8, 0, 1, 8 * 126 + 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tracks) + " tracks, width " + juce::String (c.width));
        RecorderEngine engine;
        engine.loadProject (ProjectDef::makeDefault (c.tracks));
        AllMetersPanel panel (LevelsView { engine });

        EXPECT_EQ (AllMetersPanel::columnsForWidth (c.width), c.columns);
        EXPECT_EQ (panel.getPreferredHeight (c.width), c.height);
    }
}

TEST (AllMetersPanel, AFullScaleBarSplitsInto52GreenAnd15YellowAnd7RedPixels)
{
    MeterViewTestRig rig (2);
    AllMetersPanel panel (LevelsView { rig.engine });
    panel.setSize (140, 260); // two cards of 66: card 1's well is x 82..123, rows 31..104
    rig.engine.setArmed (1, false);
    rig.feedColumns ({ 1.0f });
    panel.advance (true);
    const auto image = snapshot (panel);

    const int x = 4 + 66 + 12 + 20, bottom = 4 + 27 + 74; // B, the zero line
    const juce::Colour green (0xff26bc4f), yellow (0xffd7cf28), red (0xffee3030), grid (0xff282828);

    EXPECT_EQ (pixel (image, x, bottom - 2), green); // B - 1 carries the well frame
    EXPECT_EQ (pixel (image, x, bottom - 51), green);
    EXPECT_EQ (pixel (image, x, bottom - 53), yellow);
    EXPECT_EQ (pixel (image, x, bottom - 66), yellow);
    EXPECT_EQ (pixel (image, x, bottom - 68), red);
    EXPECT_EQ (pixel (image, x, bottom - 72), red);
    EXPECT_EQ (pixel (image, x, bottom - 73), juce::Colours::white); // the 0 dBFS peak line at B - 74
    EXPECT_EQ (pixel (image, x, bottom - 74), grid); // under the well frame's top edge

    for (const int line : { 15, 30, 44, 52, 59, 67 })
        EXPECT_EQ (pixel (image, x, bottom - line), grid) << line;

    // The arm markers: card 0 armed, card 1 not.
    EXPECT_EQ (pixel (image, 4 + 8, 4 + 10), juce::Colour (0xffcc2222));
    EXPECT_EQ (pixel (image, 4 + 66 + 8, 4 + 10), juce::Colour (0xff282828));
}

TEST (AllMetersPanel, ReadoutsFollowTheDisplayedLevel)
{
    MeterViewTestRig rig (1);
    AllMetersPanel panel (LevelsView { rig.engine });
    panel.setSize (140, 134);

    // Silence, then half scale: the readout box turns from "-inf dB" to "-6.0 dB";
    // the pixels of the box differ between the two.
    panel.advance (true);
    const auto silent = snapshot (panel).getClippedImage ({ 11, 109, 52, 18 }).createCopy();
    rig.feedColumns ({ 0.5f });
    panel.advance (true);
    const auto loud = snapshot (panel).getClippedImage ({ 11, 109, 52, 18 }).createCopy();

    bool differs = false;
    for (int y = 0; y < 18 && ! differs; ++y)
        for (int x = 0; x < 52 && ! differs; ++x)
            differs = silent.getPixelAt (x, y) != loud.getPixelAt (x, y);

    EXPECT_TRUE (differs);
}

// Each card tells its input: a narrow one in its tooltip only.
TEST (AllMetersPanel, EachCardTellsItsInput)
{
    MeterViewTestRig rig (2);
    auto project = ProjectDef::makeDefault (2);
    project.tracks[1] = { "Kick In", 16, true };
    rig.engine.loadProject (project);
    AllMetersPanel panel (LevelsView { rig.engine });
    panel.setSize (140, 260); // two cards of 66

    EXPECT_EQ (panel.describeCardAt ({ 30, 60 }), "1 Track 01, IN 1");
    EXPECT_EQ (panel.describeCardAt ({ 100, 60 }), "2 Kick In, IN 17 (the device does not deliver it)");
    EXPECT_EQ (panel.describeCardAt ({ 30, 250 }), "");
}
