// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterMath.h"

#include <juce_graphics/juce_graphics.h>

/** The colours of a meter view: its well, VU underlay, zones and grid. */
struct MeterPalette
{
    juce::Colour well, vu, green, yellow, red, grid;

    juce::Colour colourOf (MeterMath::Zone zone) const noexcept
    {
        return zone == MeterMath::Zone::green ? green : (zone == MeterMath::Zone::yellow ? yellow : red);
    }
};

namespace MeterPalettes
{
/** The track strips' horizontal meters. */
inline const MeterPalette strip { juce::Colour (0xff0a0a0a), juce::Colour (0xff44aaff), juce::Colour (0xff22bb44), juce::Colour (0xffd4cc00), juce::Colour (0xffee2222), juce::Colour (0xff303030) };

/** The meter bridge's vertical meters. */
inline const MeterPalette bridge { juce::Colour (0xff070707), juce::Colour (0xff3ca9ff), juce::Colour (0xff26bc4f), juce::Colour (0xffd7cf28), juce::Colour (0xffee3030), juce::Colour (0xff282828) };
} // namespace MeterPalettes
