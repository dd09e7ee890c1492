// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Painting.h"

void Painting::fillAround (juce::Graphics& g, juce::Rectangle<int> outer, juce::Rectangle<int> inner, juce::Colour colour)
{
    juce::RectangleList<int> margin (outer);
    margin.subtract (inner);
    g.setColour (colour);
    g.fillRectList (margin);
}
