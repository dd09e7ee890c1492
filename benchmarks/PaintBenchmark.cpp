// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One repaint of what the recorder screen's 948 x 598 viewport shows, with JUCE's
// software renderer: eight 938-px track strips with full waveforms, or the top of
// the meter bridge at 938 px with 128 cards. Both repaint 30 times a second.
// Baseline: filling the same image with one colour.
#include "RatioReporter.h"
#include "session/RecorderSession.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "ui/AllMetersPanel.h"
#include "ui/TrackStrip.h"

namespace
{
constexpr int viewWidth = 938, viewHeight = 598;

/** 128 tracks with loud, full waveforms and busy meters. */
struct Scene
{
    Scene()
    {
        engine.audioDeviceAboutToStart (&device);
        engine.loadProject (ProjectDef::makeDefault (RecorderEngine::maxTracks));

        EngineFeeder feeder (engine, RecorderEngine::maxTracks, 512, [] (int c, juce::int64 f)
                             { return 0.8f * (float) std::sin (0.001 * (double) (f * (c + 1))); });
        feeder.feed (2100 * 512);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    RecorderEngine& engine = session.getEngine();
    FakeAudioDevice device { 48000.0, 512, RecorderEngine::maxTracks };
};

Scene& scene()
{
    static Scene s;
    return s;
}

void paintInto (juce::Image& image, juce::Component& component, benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
    }
}

void eightStrips (benchmark::State& state)
{
    juce::Component view;
    view.setSize (viewWidth, 8 * 68);
    std::vector<std::unique_ptr<TrackStrip>> strips;

    for (int i = 0; i < 8; ++i)
    {
        strips.push_back (std::make_unique<TrackStrip> (i, scene().session));
        strips.back()->setBounds (0, i * 68, viewWidth, 68);
        strips.back()->advance (true);
        view.addAndMakeVisible (*strips.back());
    }

    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());
    paintInto (image, view, state);
}

void meterBridge (benchmark::State& state)
{
    AllMetersPanel bridge (scene().engine);
    bridge.setSize (viewWidth, bridge.getPreferredHeight (viewWidth));
    bridge.advance (true);

    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());
    paintInto (image, bridge, state);
}

void fillBaseline (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff141414));
    }
}
} // namespace

BENCHMARK (eightStrips)->Unit (benchmark::kMillisecond);
BENCHMARK (meterBridge)->Unit (benchmark::kMillisecond);
BENCHMARK (fillBaseline)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return runWithComparisons (argc, argv, { { "eightStrips", "", "repaint of eight 938-px strips", false, 4.0 }, { "meterBridge", "", "repaint of the meter bridge's visible 938 x 598", false, 4.0 } });
}
