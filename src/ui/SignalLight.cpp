// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalLight.h"

void SignalLight::setLit (bool shouldBeLit)
{
    // Returning early on an unchanged state keeps repeated calls with the same value from
    // repainting.
    if (lit == shouldBeLit)
        return;

    lit = shouldBeLit;
    repaint();
}

void SignalLight::paint (juce::Graphics& g)
{
    // The dot is the shorter side less 2 pixels, centred, so its 1-pixel outline stays inside the
    // bounds.
    const auto side = (float) juce::jmin (getWidth(), getHeight()) - 2.0f;
    const auto dot = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
    g.setColour (lit ? juce::Colour (0xff33cc55) : juce::Colour (0xff2a2a2a));
    g.fillEllipse (dot);
    g.setColour (juce::Colour (0xff444444));
    g.drawEllipse (dot, 1.0f);
}
