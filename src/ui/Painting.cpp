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

void Painting::drawNotLive (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& why)
{
    constexpr int spacing = 7;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff3a3a3a));

    for (int x = area.getX() - area.getHeight(); x < area.getRight(); x += spacing)
        g.drawLine ((float) x, (float) area.getBottom(), (float) (x + area.getHeight()), (float) area.getY(), 1.0f);

    if (why.isNotEmpty())
    {
        g.setFont (JuceCompat::font (juce::jmin (11.0f, (float) area.getHeight() - 2.0f), juce::Font::bold));
        const auto width = juce::roundToInt (JuceCompat::textWidth (g.getCurrentFont(), why)) + 10;
        const auto label = area.withSizeKeepingCentre (juce::jmin (width, area.getWidth()), area.getHeight());
        g.setColour (juce::Colour (0xff141414));
        g.fillRect (label);
        g.setColour (juce::Colour (0xffa0a0a0));
        g.drawText (why, label, juce::Justification::centred, false);
    }
}

void Painting::drawOverMark (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xffff1a1a));
    g.fillRoundedRectangle (area.toFloat(), 2.0f);
    g.setColour (juce::Colours::white);
    g.setFont (JuceCompat::font (9.0f, juce::Font::bold));
    g.drawText ("OVER", area, juce::Justification::centred, false);
}
