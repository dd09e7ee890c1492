// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Painting.h"
#include "platform/JuceCompat.h"

void Painting::fillAround (juce::Graphics& g, juce::Rectangle<int> outer, juce::Rectangle<int> inner, juce::Colour colour)
{
    juce::RectangleList<int> margin (outer);
    margin.subtract (inner);
    g.setColour (colour);
    g.fillRectList (margin);
}

void Painting::drawOverMark (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xffff1a1a));
    g.fillRoundedRectangle (area.toFloat(), 2.0f);
    g.setColour (juce::Colours::white);
    g.setFont (JuceCompat::font (9.0f, juce::Font::bold));
    g.drawText ("OVER", area, juce::Justification::centred, false);
}
