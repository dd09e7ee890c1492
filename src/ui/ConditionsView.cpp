// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConditionsView.h"
#include "platform/JuceCompat.h"
#include "session/StatusText.h"

namespace
{
// The gap between tags, and the room on each side of a tag's text.
constexpr float tagGap = 6.0f, tagPadding = 8.0f;

juce::Colour fieldOf (juce::Colour colour)
{
    // Red gets a solid red field with white text; amber gets a dark field under its own colour;
    // any other colour gets grey.
    if (colour == StatusText::red)
        return juce::Colour (0xffd81515);

    return colour == StatusText::amber ? juce::Colour (0xff3d2a0c) : juce::Colour (0xff242424);
}

juce::Colour textOf (juce::Colour colour)
{
    return colour == StatusText::red ? juce::Colours::white : colour;
}
} // namespace

void ConditionsView::show (const std::vector<Condition>& conditions)
{
    // With no conditions a single grey "OK" tag is shown, so the view is never blank.
    auto next = conditions.empty() ? std::vector<Condition> { { "OK", StatusText::grey } } : conditions;

    // The same list again neither resets the tooltip nor repaints.
    if (next == shown)
        return;

    shown = std::move (next);
    // The tooltip lists every condition, including those cut off in the paint.
    setTooltip (text());
    repaint();
}

juce::String ConditionsView::text() const
{
    juce::StringArray texts;

    for (const auto& condition : shown)
        texts.add (condition.first);

    return texts.joinIntoString (", ");
}

void ConditionsView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto font = JuceCompat::font (juce::jmin (15.0f, bounds.getHeight() * 0.62f), juce::Font::bold);
    // Measured on "+99 MORE" so that the room kept fits any count up to 99.
    const auto moreWidth = JuceCompat::textWidth (font, "+99 MORE") + 2.0f * tagPadding;
    g.setFont (font);
    float x = 0.0f;

    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto& [text, colour] = shown[i];
        const auto width = JuceCompat::textWidth (font, text) + 2.0f * tagPadding;
        const bool last = i + 1 == shown.size();

        // Room is kept for the count of what does not fit.
        if (x + width > bounds.getWidth() - (last ? 0.0f : moreWidth + tagGap))
        {
            // Here i tags are left undrawn: with 5 conditions and no room for the third, "+3 MORE"
            // is drawn in grey, without a field, in the room kept for it.
            g.setColour (StatusText::grey);
            g.drawText ("+" + juce::String ((int) (shown.size() - i)) + " MORE", juce::Rectangle<float> (x, 0.0f, moreWidth, bounds.getHeight()), juce::Justification::centred, false);
            return;
        }

        const juce::Rectangle<float> tag (x, 0.0f, width, bounds.getHeight());
        g.setColour (fieldOf (colour));
        g.fillRoundedRectangle (tag, 3.0f);
        g.setColour (textOf (colour));
        g.drawText (text, tag, juce::Justification::centred, false);
        x += width + tagGap;
    }
}
