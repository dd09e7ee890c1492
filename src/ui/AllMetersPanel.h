// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterMath.h"
#include "engine/LevelsView.h"
#include "platform/JuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

/** The meter bridge: a grid of cards, one per track, each with arm marker,
    number, name, a vertical PPM meter with VU underlay and peak line, and a dB
    readout.

    Message thread only. Polls the levels 30 times a second and repaints only
    what changed: a card's meter and readout when one of their pixels or the
    readout's text moves, the whole card when its arming, name or over mark
    does; nothing while the bridge is hidden (its meters' ballistics keep
    going). Each card's frame and header are drawn once into a picture and
    copied from it. A click on a card's OVER mark is handed to onOverClicked.
*/
class AllMetersPanel final : public juce::Component,
                             public juce::Timer,
                             public juce::TooltipClient
{
public:
    static constexpr int minCardWidth = 66;

    /** The card under the mouse (describeCardAt). */
    juce::String getTooltip() override;

    /** A card's number, name and input in full (a narrow card has no room
        for the input); empty between cards. */
    juce::String describeCardAt (juce::Point<int> position) const;

    /** A card's height: full, or less so that every card fits the view
        (128 cards at 1280x800), but never less than the least. */
    static constexpr int fullRowHeight = 126, leastRowHeight = 72;

    explicit AllMetersPanel (LevelsView levels);
    ~AllMetersPanel() override;

    /** Chooses the card height with which every card fits `height` at
        `width`, if any does; call before getPreferredHeight. */
    void fitRowsInto (int width, int height);
    int getRowHeight() const noexcept { return rowHeight; }

    /** The height that shows every card at this width. */
    int getPreferredHeight (int width) const;

    /** Cards per row at this width. */
    static int columnsForWidth (int width);

    /** Cards shown: 8 with no tracks, else the track count capped at 128. */
    int meterCount() const;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** A click on the over mark of the track in this slot. */
    std::function<void (int slot)> onOverClicked;

    /** One tick: advances every meter and, when `onScreen`, returns the areas
        whose pixels that changed. */
    juce::RectangleList<int> advance (bool onScreen);

private:
    /** What a card shows, kept from the last tick to tell what changed. */
    struct CardLook
    {
        bool armed = false, over = false, live = false;
        juce::String name;
        int input = 0;
        bool hasInput = false;
        bool operator== (const CardLook& other) const
        {
            return armed == other.armed && over == other.over && live == other.live && name == other.name && input == other.input && hasInput == other.hasInput;
        }
    };

    /** The pixels of a card's meter follow from these, its readout from the text. */
    struct CardLevels
    {
        int vu = -1, ppm = 0, zones = 0, peak = -1;
        juce::String readout;
        bool operator== (const CardLevels& other) const { return vu == other.vu && ppm == other.ppm && zones == other.zones && peak == other.peak && readout == other.readout; }
    };

    juce::Rectangle<int> cellOf (int slot) const;
    juce::Rectangle<int> levelsAreaOf (juce::Rectangle<int> cell) const;
    juce::Rectangle<int> wellOf (int cx, int cy, int cw) const;
    int wellHeight() const noexcept;
    bool hasReadout() const noexcept;
    int barHeight (float position) const;
    static juce::Rectangle<int> overMarkOf (juce::Rectangle<int> cell);
    CardLook lookOf (int slot) const;
    CardLevels levelsOf (int slot) const;

    juce::RectangleList<int> outsideCards() const;
    void makeCardLayer();
    void updateCardInLayer (int slot);
    void drawCardInLayer (int slot);
    void drawCardLevels (juce::Graphics& g, int slot, int cx, int cy, int cw) const;
    void drawCardHeader (juce::Graphics& g, int slot, int cx, int cy, int cw) const;
    void drawCardMeter (juce::Graphics& g, const MeterMath::Ballistics& meter, int cx, int cy, int cw) const;

    /** A card's number and its name as fitted to the card, kept between paints. */
    struct CardHeader
    {
        explicit CardHeader (int slot);
        void fit (const juce::String& name, int width);

        const juce::Font numberFont = JuceCompat::font (9.0f, juce::Font::bold);
        const juce::Font nameFont = JuceCompat::font (8.0f).withHorizontalScale (0.85f);
        const juce::String number;
        const int numberWidth;
        juce::String fittedName, shownName;
        int fittedWidth = -1;
    };

    const LevelsView levels;
    std::array<MeterMath::Ballistics, RecorderEngine::maxTracks> meters {};
    mutable std::vector<CardHeader> headers; // one per slot, made once
    std::array<CardLook, RecorderEngine::maxTracks> shownLooks {};
    std::array<CardLevels, RecorderEngine::maxTracks> shownLevels {};
    juce::Image cardLayer; // each card's frame and header
    std::array<CardLook, RecorderEngine::maxTracks> layerLooks {};
    int layerCount = 0;
    int rowHeight = fullRowHeight;
    bool live = false; // whether the levels were live at the last tick

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AllMetersPanel)
};
