// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the settings dialogs' captions and one-line text boxes, shared
    by the OSC and phone page dialogs. Message thread only. */
namespace DialogFields
{
inline const juce::Colour captionColour { 0xff999999 };

void setUpCaption (juce::Label& label, const juce::String& id, const juce::String& text);
void setUpEditor (juce::TextEditor& editor, const juce::String& id, const juce::String& text);
} // namespace DialogFields
