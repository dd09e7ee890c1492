// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing steps the views share. Message thread (any Graphics' owner). */
namespace Painting
{
/** Fills the part of `outer` that `inner` leaves with `colour`, so that what
    then draws `inner` opaquely passes over each pixel once. */
void fillAround (juce::Graphics& g, juce::Rectangle<int> outer, juce::Rectangle<int> inner, juce::Colour colour);

/** The size of a track's over mark, and the mark itself: "OVER" in white on
    full red, unlike any meter colour, so that a clipped track is found at a
    glance; a click on it clears it. */
constexpr int overMarkWidth = 34, overMarkHeight = 14;
void drawOverMark (juce::Graphics& g, juce::Rectangle<int> area);
/** Levels that are not live: `area` crossed by thin diagonal lines, with
    the reason (`why`, may be empty) in its middle, so that an old level
    or waveform is never taken for the input's. */
void drawNotLive (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& why);
} // namespace Painting
