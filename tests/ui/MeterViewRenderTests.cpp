// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Renders strips and a meter bridge fed with real signal to PNG files (see
// saveSnapshot), to be looked at.
#include "session/RecorderSession.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/Snapshot.h"
#include "support/TakeSteps.h"
#include "ui/AllMetersPanel.h"
#include "ui/TrackStrip.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
// Eight tracks: sines from full scale down to -66 dBFS, one that stops half
// way (silence after), one with bursts, and one dead input.
float eightTracks (int channel, juce::int64 frame)
{
    const float amplitudes[] = { 1.0f, 0.5f, 0.126f, 0.03f, 0.0005f, 0.7f, 0.35f, 0.0f };
    const auto phase = juce::MathConstants<double>::twoPi * 220.0 * (double) (channel + 1) * (double) frame / 48000.0;
    const auto sine = (float) std::sin (phase) * amplitudes[channel];

    if (channel == 5 && frame > 48000)
        return 0.0f;

    if (channel == 6 && (frame / 9600) % 2 == 1)
        return sine * 0.1f;

    return sine;
}

/** Eight tracks of that signal, in eight strips (four zoomed out) and a bridge. */
struct SignalScene
{
    SignalScene()
    {
        engine.audioDeviceAboutToStart (&device);
        project.tracks[1].name = "Kick In";
        project.tracks[2].name = "A very long track name that will not fit the column";
        project.tracks[3].armed = false;
        engine.loadProject (project);

        strips.setSize (938, 8 * 68);

        for (int i = 0; i < 8; ++i)
        {
            rows.push_back (std::make_unique<TrackStrip> (i, session));
            rows.back()->setZoom (i < 4 ? 1.0f : 0.25f);
            rows.back()->setBounds (0, i * 68, 938, 68);
            strips.addAndMakeVisible (*rows.back());
        }

        bridge.setSize (938, bridge.getPreferredHeight (938));
    }

    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    RecorderEngine& engine = session.getEngine();
    FakeAudioDevice device { 48000.0, 512, 8 };
    ProjectDef project = ProjectDef::makeDefault (8);
    juce::Component strips;
    std::vector<std::unique_ptr<TrackStrip>> rows;
    AllMetersPanel bridge { LevelsView { engine } };
    EngineFeeder feeder { engine, 8, 512, eightTracks };
};

/** Paints `area` of the view over `image`, as a window repaints it. */
void repaintOver (juce::Image& image, juce::Component& view, const juce::RectangleList<int>& area)
{
    juce::Graphics g (image);

    if (g.reduceClipRegion (area))
        view.paintEntireComponent (g, false);
}

/** Pixels of `area` in `a` that differ from those of `b` at `area` moved to `inB`. */
int pixelsDiffering (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, juce::Point<int> inB)
{
    int differing = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x - area.getX() + inB.x, y - area.getY() + inB.y) ? 1 : 0;

    return differing;
}

int pixelsDiffering (const juce::Image& a, const juce::Image& b)
{
    return pixelsDiffering (a, b, a.getBounds(), {});
}

/** A row's waveform drawn from nothing: the same track and zoom in a new
    strip in the same place (where a row stands changes its anti-aliasing). */
// Empty when the levels stopped being live since the row's tick: the fresh
// strip would show them crossed out, the row not yet.
std::optional<juce::Image> freshWaveform (RecorderSession& session, const TrackStrip& row, int track, float zoom)
{
    juce::Component view;
    view.setSize (row.getParentWidth(), row.getParentHeight());
    TrackStrip fresh (track, session);
    fresh.setBounds (row.getBounds());
    fresh.setZoom (zoom);
    fresh.advance (true);

    if (fresh.showsLive() != row.showsLive())
        return {};

    view.addAndMakeVisible (fresh);
    return snapshot (view);
}
} // namespace

TEST (MeterViewRenders, StripsAndBridgeWithSignal)
{
    SignalScene scene;

    // Two seconds of signal, the views ticking 30 times a second meanwhile.
    for (int tick = 0; tick < 60; ++tick)
    {
        scene.feeder.feed (1600);

        for (auto& row : scene.rows)
            row->advance (true);

        scene.bridge.advance (true);
    }

    EXPECT_TRUE (saveSnapshot (scene.strips, "track-strips").existsAsFile());
    EXPECT_TRUE (saveSnapshot (scene.bridge, "meter-bridge").existsAsFile());
}

// The views repaint only what a tick changed: painted over the picture before
// it, that gives the picture a full paint gives, tick after tick, while levels
// rise and fall, peaks are held and let go, the waveforms grow and scroll at
// three zooms, a track is armed and another renamed.
TEST (MeterViewRenders, RepaintingWhatATickChangedGivesTheWholePicture)
{
    SignalScene scene;

    // Two rows zoomed in twice; the waveforms start nearly full, so that they
    // scroll within the test.
    const float zooms[] = { 1.0f, 1.0f, 2.0f, 2.0f, 0.25f, 0.25f, 0.25f, 0.25f };

    for (int i = 0; i < 8; ++i)
        scene.rows[(size_t) i]->setZoom (zooms[i]);

    scene.feeder.feed (720 * 512);

    for (auto& row : scene.rows)
        row->advance (true);

    auto strips = snapshot (scene.strips);
    auto bridge = snapshot (scene.bridge);
    int repainted = 0, ticks = 0;

    for (int tick = 0; tick < 120; ++tick)
    {
        scene.feeder.feed (tick < 60 || tick >= 90 ? 1600 : 0);

        if (tick == 40)
            scene.session.execute (RecorderCommand::arm (screenSource, 3, true));

        if (tick == 70)
        {
            scene.project.tracks[1].name = "Kick Out";
            scene.engine.loadProject (scene.project);
        }

        juce::RectangleList<int> stripAreas;

        for (auto& row : scene.rows)
        {
            auto changed = row->advance (true);
            changed.offsetAll (row->getPosition());
            stripAreas.add (changed);
        }

        const auto bridgeAreas = scene.bridge.advance (true);
        repaintOver (strips, scene.strips, stripAreas);
        repaintOver (bridge, scene.bridge, bridgeAreas);

        ASSERT_EQ (pixelsDiffering (strips, snapshot (scene.strips)), 0) << "strips, tick " << tick;
        ASSERT_EQ (pixelsDiffering (bridge, snapshot (scene.bridge)), 0) << "bridge, tick " << tick;

        // A waveform kept between ticks and moved is the one drawn afresh.
        for (int i = 0; i < 8; ++i)
        {
            const auto& row = *scene.rows[(size_t) i];
            const juce::Rectangle<int> well { TrackStrip::infoWidth, TrackStrip::meterHeight, row.getWidth() - TrackStrip::infoWidth, row.getHeight() - TrackStrip::meterHeight };
            const auto area = well + row.getPosition();
            if (const auto fresh = freshWaveform (scene.session, row, i, zooms[i]))
            {
                ASSERT_EQ (pixelsDiffering (strips, *fresh, area, area.getPosition()), 0) << "waveform " << i << ", tick " << tick;
            }
        }

        repainted += stripAreas.getBounds().getHeight() < scene.strips.getHeight() ? 1 : 0;
        ticks += bridgeAreas.isEmpty() ? 1 : 0;
    }

    // Not everything, every time: strips repaint rows in part, and a bridge
    // whose meters all stand still repaints nothing.
    EXPECT_GT (repainted, 0);
    EXPECT_GT (ticks, 0);
}
