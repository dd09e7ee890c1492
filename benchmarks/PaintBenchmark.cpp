// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One repaint of everything the recorder screen's viewport shows at 128
// tracks, with JUCE's software renderer, in a 960 x 720 window (938 x 520 of
// content: 40 compact track strips with full waveforms, or the top of the
// meter bridge) and in a 1920 x 1080 window (1898 x 858: 66 compact strips, or
// all 128 cards).
// A tick repaints only what changed; this is the most a tick can cost.
// Baseline: filling the same image with one colour.
#include "RatioReporter.h"
#include "session/RecorderSession.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "ui/AllMetersPanel.h"
#include "ui/TrackStrip.h"

namespace
{

/** 128 tracks with loud, full waveforms and busy meters. */
struct Scene
{
    Scene()
    {
        engine.audioDeviceAboutToStart (&device);
        engine.loadProject (ProjectDef::makeDefault (RecorderEngine::maxTracks));
        feeder.feed (2100 * 512);
    }

    /** A block now, so that the views find the levels live (a view that
        has heard nothing lately draws its meters crossed out). */
    void hear() { feeder.feed (512); }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
    RecorderEngine& engine = session.getEngine();
    FakeAudioDevice device { 48000.0, 512, RecorderEngine::maxTracks };
    EngineFeeder feeder { engine, RecorderEngine::maxTracks, 512, [] (int c, juce::int64 f)
                          { return 0.8f * (float) std::sin (0.001 * (double) (f * (c + 1))); } };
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

void trackStrips (benchmark::State& state, int viewWidth, int viewHeight)
{
    juce::Component view;
    const int height = TrackStrip::rowHeightFor (viewHeight, RecorderEngine::maxTracks);
    const int rows = (viewHeight + height - 1) / height;
    view.setSize (viewWidth, rows * height);
    std::vector<std::unique_ptr<TrackStrip>> strips;
    scene().hear();

    for (int i = 0; i < rows; ++i)
    {
        strips.push_back (std::make_unique<TrackStrip> (i, scene().session));
        strips.back()->setBounds (0, i * height, viewWidth, height);
        strips.back()->advance (true);
        view.addAndMakeVisible (*strips.back());
    }

    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());
    paintInto (image, view, state);
}

void meterBridge (benchmark::State& state, int viewWidth, int viewHeight)
{
    AllMetersPanel bridge (LevelsView { scene().engine });
    bridge.fitRowsInto (viewWidth, viewHeight);
    bridge.setSize (viewWidth, bridge.getPreferredHeight (viewWidth));
    scene().hear();
    bridge.advance (true);

    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());
    paintInto (image, bridge, state);
}

void fillBaseline (benchmark::State& state, int viewWidth, int viewHeight)
{
    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff141414));
    }
}
} // namespace

BENCHMARK_CAPTURE (trackStrips, 960x720, 938, 520)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (meterBridge, 960x720, 938, 520)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (fillBaseline, 960x720, 938, 520)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (trackStrips, 1920x1080, 1898, 858)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (meterBridge, 1920x1080, 1898, 858)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (fillBaseline, 1920x1080, 1898, 858)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return runWithComparisons (argc, argv, { { "trackStrips/960x720", "", "repaint of the 938-px strips a 960 x 720 window shows", false, 4.0 }, { "meterBridge/960x720", "", "repaint of the meter bridge's visible 938 x 520", false, 4.0 }, { "trackStrips/1920x1080", "", "repaint of the 1898-px strips a 1920 x 1080 window shows", false, 4.0 }, { "meterBridge/1920x1080", "", "repaint of the whole meter bridge at 1898 px", false, 4.0 } });
}
