// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Text shortened to a width by cutting out its middle, so that both ends stay
    readable: "Snare Top" as "Sna…Top", a path as "/media/…/Gig 12". Pure;
    any thread that may measure fonts (the message thread). */
namespace TextFit
{
/** `text` if it fits `width` pixels in `font`, else its longest start and end
    joined by an ellipsis that fit; only the ellipsis when nothing more fits. */
juce::String elideMiddle (const juce::String& text, const juce::Font& font, float width);
} // namespace TextFit
