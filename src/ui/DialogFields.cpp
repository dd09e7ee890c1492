// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogFields.h"
#include "platform/JuceCompat.h"

namespace DialogFields
{
// Captions get their component ID, their text without notifying any listener, the shared 10-point
// plain font and captionColour, so the OSC and phone dialogs' captions look alike.
void setUpCaption (juce::Label& label, const juce::String& id, const juce::String& text)
{
    label.setComponentID (id);
    label.setText (text, juce::dontSendNotification);
    label.setFont (JuceCompat::font (10.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, captionColour);
}

// The editor is one line, dark, with a monospaced font; setText's false keeps the starting value
// from sending a text-change message, as if it had been typed.
void setUpEditor (juce::TextEditor& editor, const juce::String& id, const juce::String& text)
{
    editor.setComponentID (id);
    editor.setMultiLine (false);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff222222));
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff444444));
    editor.setFont (JuceCompat::monoFont (11.0f));
    editor.setText (text, false);
}
} // namespace DialogFields
