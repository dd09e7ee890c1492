// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterMath.h"
#include "session/RecorderSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** One track's 68-px row on the recorder screen: arm pad, number, name, a
    horizontal PPM meter with VU underlay and peak hold, and a scrolling min/max
    waveform with the take's markers as ticks.

    Message thread only. Polls the session's engine 30 times a second (level
    getters are relaxed loads, the waveform's writeCount an acquire load) and
    repaints; a press on the arm pad arms or disarms through the session.
*/
class TrackStrip final : public juce::Component,
                         public juce::Timer
{
public:
    static constexpr int infoWidth = 180;
    static constexpr int armWidth = 28;
    static constexpr int meterHeight = 20;

    TrackStrip (int trackIndex, RecorderSession& session);
    ~TrackStrip() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Pixel columns per waveform entry; the recorder screen writes it, paint reads it. */
    float zoom = 1.0f;

private:
    using Entry = WaveformBuffer::Column;

    void drawMeter (juce::Graphics& g, juce::Rectangle<int> area) const;
    void drawWaveform (juce::Graphics& g, juce::Rectangle<int> area, bool armed) const;
    void drawMarkers (juce::Graphics& g, juce::Rectangle<int> area) const;

    /** Call draw (x, low, high) for the pixel columns 0 .. width - 1 that show the
        newest of the n drawable entries at zoom z: an entry spread over z
        columns (z >= 1), or a column summarising 1 / z entries (z < 1). */
    template <typename DrawColumn>
    void forEachColumnSpread (int width, int n, float z, DrawColumn&& draw) const;
    template <typename DrawColumn>
    void forEachColumnSummarised (int width, int n, float z, DrawColumn&& draw) const;

    const int trackIndex;
    RecorderSession& session;
    RecorderEngine& engine;
    MeterMath::Ballistics meter;
    std::array<Entry, WaveformBuffer::numColumns> waveform {};
    int entries = 0; // of waveform, oldest first: the take's so far, up to numColumns
    juce::int64 firstEntry = 0; // the take's column shown as waveform[0]

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackStrip)
};
