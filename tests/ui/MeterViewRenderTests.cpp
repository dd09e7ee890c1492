// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Renders strips and a meter bridge fed with real signal to PNG files (see
// saveSnapshot), to be looked at.
#include "session/RecorderSession.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/Snapshot.h"
#include "ui/AllMetersPanel.h"
#include "ui/TrackStrip.h"

#include <gtest/gtest.h>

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
} // namespace

TEST (MeterViewRenders, StripsAndBridgeWithSignal)
{
    juce::AudioDeviceManager deviceManager;
    RecorderSession session (deviceManager);
    auto& engine = session.getEngine();
    FakeAudioDevice device (48000.0, 512, 8);
    engine.audioDeviceAboutToStart (&device);
    auto project = ProjectDef::makeDefault (8);
    project.tracks[1].name = "Kick In";
    project.tracks[2].name = "A very long track name that will not fit the column";
    project.tracks[3].armed = false;
    engine.loadProject (project);

    juce::Component strips;
    strips.setSize (938, 8 * 68);
    std::vector<std::unique_ptr<TrackStrip>> rows;

    for (int i = 0; i < 8; ++i)
    {
        rows.push_back (std::make_unique<TrackStrip> (i, session));
        rows.back()->zoom = i < 4 ? 1.0f : 0.25f;
        rows.back()->setBounds (0, i * 68, 938, 68);
        strips.addAndMakeVisible (*rows.back());
    }

    AllMetersPanel bridge (engine);
    bridge.setSize (938, bridge.getPreferredHeight (938));

    // Two seconds of signal, the views ticking 30 times a second meanwhile.
    EngineFeeder feeder (engine, 8, 512, eightTracks);

    for (int tick = 0; tick < 60; ++tick)
    {
        feeder.feed (1600);

        for (auto& row : rows)
            row->timerCallback();

        bridge.timerCallback();
    }

    EXPECT_TRUE (saveSnapshot (strips, "track-strips").existsAsFile());
    EXPECT_TRUE (saveSnapshot (bridge, "meter-bridge").existsAsFile());
}
