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

namespace
{
// One tile of the crossing-out: a shade with a diagonal line, which repeats
// seamlessly. Filling with it costs little more than a plain fill, where
// drawing the lines one by one cost a full repaint of 66 strips 20 ms. Kept
// in JUCE's image cache, which lets it go at shutdown.
juce::Image notLiveTile()
{
    constexpr int spacing = 7;
    constexpr juce::int64 cacheKey = 0x6d6f6c76616e65; // any number no other image uses

    if (auto cached = juce::ImageCache::getFromHashCode (cacheKey); cached.isValid())
        return cached;

    juce::Image tile (juce::Image::ARGB, spacing, spacing, true);

    for (int y = 0; y < spacing; ++y)
        for (int x = 0; x < spacing; ++x)
            tile.setPixelAt (x, y, (x + y) % spacing == 0 ? juce::Colour (0xff3a3a3a) : juce::Colour (0x66000000));

    juce::ImageCache::addImageToCache (tile, cacheKey);
    return tile;
}
} // namespace

void Painting::drawNotLive (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& why)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setTiledImageFill (notLiveTile(), 0, 0, 1.0f);
    g.fillRect (area);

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
