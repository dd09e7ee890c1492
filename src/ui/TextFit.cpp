// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFit.h"
#include "platform/JuceCompat.h"

namespace TextFit
{
namespace
{
    juce::String keep (const juce::String& text, int characters)
    {
        const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
        const int tail = characters / 2;
        return text.substring (0, characters - tail) + ellipsis + text.substring (text.length() - tail);
    }
} // namespace

juce::String elideMiddle (const juce::String& text, const juce::Font& font, float width)
{
    if (JuceCompat::textWidth (font, text) <= width)
        return text;

    // The widest cut that fits: the width grows with the characters kept.
    int fits = 0, tooMany = text.length();

    while (tooMany - fits > 1)
    {
        const int middle = (fits + tooMany) / 2;
        (JuceCompat::textWidth (font, keep (text, middle)) <= width ? fits : tooMany) = middle;
    }

    return keep (text, fits);
}
} // namespace TextFit
