// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterMath.h"
#include "session/RecorderSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** One track's row on the recorder screen: arm pad, number, name, the input
    it records ("IN 3"), a horizontal PPM meter with VU underlay and peak
    hold, and a scrolling min/max waveform with the take's markers as ticks.
    A full row (fullHeight) has the meter over the waveform; a compact one
    (below compactBelow, down to compactHeight, so that 64 rows fit a
    1080-line screen) has them side by side on one line.

    Message thread only. Polls the session's levels 30 times a second (level
    getters are relaxed loads, the waveform's writeCount an acquire load) and
    repaints only what changed: the meter's columns between where a bar's
    edge or the peak marker was and where it is, the
    waveform when a column arrives, the whole row when the arming, the name
    or the input does; a strip scrolled out of view or hidden behind the meter
    bridge only keeps its meter's ballistics going. A press on the arm pad
    arms or disarms through the session; one on the OVER mark (shown while
    the track has overs) clears it.
*/
class TrackStrip final : public juce::Component,
                         public juce::Timer
{
public:
    static constexpr int infoWidth = 180;
    static constexpr int armWidth = 28;
    static constexpr int meterHeight = 20;
    static constexpr int fullHeight = 68, compactBelow = 40, compactHeight = 13;
    static constexpr float compactMeterShare = 0.35f; // of the width right of the information

    /** The height of `rows` rows in a view `viewHeight` high: full while they
        all fit, else as many as fit, down to compact ones. */
    static int rowHeightFor (int viewHeight, int rows) noexcept
    {
        return juce::jlimit (compactHeight, fullHeight, viewHeight / juce::jmax (1, rows));
    }

    TrackStrip (int trackIndex, RecorderSession& session);
    ~TrackStrip() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** One tick: advances the meter and, when `onScreen`, takes the newest
        waveform columns; returns the areas whose pixels that changed. */
    juce::RectangleList<int> advance (bool onScreen);

    /** Whether the last tick found the levels live (else it shows them crossed out). */
    bool showsLive() const noexcept { return live; }

    /** Pixel columns per waveform entry; redraws the waveform when it changes. */
    void setZoom (float newZoom);

private:
    using Entry = WaveformBuffer::Column;

    /** What a paint shows, kept from the last tick to tell what changed. */
    struct Look
    {
        bool armed = false, input = false, over = false, live = false;
        int channel = 0;
        juce::String name;
        bool operator== (const Look& other) const { return armed == other.armed && input == other.input && over == other.over && live == other.live && channel == other.channel && name == other.name; }
    };

    struct MeterPixels
    {
        int vu = 0, ppm = 0, zones = 0, peak = -1;
        bool operator== (const MeterPixels& other) const { return vu == other.vu && ppm == other.ppm && zones == other.zones && peak == other.peak; }
    };

    bool isOnScreen() const;
    bool isCompact() const noexcept { return getHeight() < compactBelow; }
    Look currentLook() const;
    MeterPixels meterPixels() const;
    void addMeterChanges (juce::RectangleList<int>& changed, const MeterPixels& before, const MeterPixels& now) const;
    juce::Rectangle<int> infoArea() const;
    juce::Rectangle<int> overMarkArea() const;
    juce::Rectangle<int> meterArea() const;
    juce::Rectangle<int> waveformArea() const;
    void takeWaveform();

    void drawInfo (juce::Graphics& g, juce::Rectangle<int> area, bool armed) const;
    const juce::String& fittedName (const juce::Font& font, int width) const;
    void drawMeter (juce::Graphics& g, juce::Rectangle<int> area) const;
    void drawWaveform (juce::Graphics& g, juce::Rectangle<int> area, bool armed);
    void scrollWaveImage (int width, int height, int z, bool armed);
    void drawWell (juce::Graphics& g, juce::Rectangle<int> well, bool armed, int from) const;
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
    const LevelsView levels;
    MeterMath::Ballistics meter;
    float zoom = 1.0f;
    std::array<Entry, WaveformBuffer::numColumns> waveform {};
    int entries = 0; // of waveform, oldest first: the take's so far, up to numColumns
    juce::int64 firstEntry = 0; // the take's column shown as waveform[0]
    juce::uint32 takenCount = 0, takenStart = 0; // the buffer's counters when it was taken
    juce::Image waveImage; // the well as last drawn, at a whole-number zoom
    juce::int64 imageFirst = 0, imageEnd = 0; // the take's columns it holds, from pixel 0
    int imageZoom = 0;
    bool imageArmed = false;
    bool live = false; // whether the levels were live at the last tick

    struct NameFit
    {
        juce::String name;
        int width = -1;
        bool compact = false; // the font it was measured in
        juce::String shown;
    };
    mutable NameFit nameFitted; // the name as last cut to its room
    Look shownLook;
    MeterPixels shownMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackStrip)
};
