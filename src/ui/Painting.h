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
} // namespace Painting
