// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoticeLabel.h"

void NoticeLabel::showLasting (const juce::String& text, juce::Colour colour)
{
    lasting = text;
    lastingColour = colour;
    // tick() shows the new lasting notice at once, unless a brief one is still within its time.
    tick();
}

void NoticeLabel::showBrief (const juce::String& text, juce::Colour colour)
{
    // This sets the deadline after which tick() puts the lasting notice back.
    briefUntilMs = juce::Time::getMillisecondCounterHiRes() + briefMs;
    setText (text, juce::dontSendNotification);
    setColour (juce::Label::textColourId, colour);
}

void NoticeLabel::tick()
{
    // While the brief notice is still current, the label is left as it is.
    if (juce::Time::getMillisecondCounterHiRes() < briefUntilMs)
        return;

    setText (lasting, juce::dontSendNotification);
    setColour (juce::Label::textColourId, lastingColour);
}
