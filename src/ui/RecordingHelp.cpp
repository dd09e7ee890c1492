// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingHelp.h"
#include "Dialogs.h"
#include "platform/JuceCompat.h"

namespace RecordingHelp
{
juce::String getText()
{
    const char* const lines[] = {
        "MOLVANE HELP",
        "",
        "Recording",
        "- Writes one mono WAV/BWF 24-bit file for each armed track.",
        "- Each project track is mapped to one hardware input channel.",
        "",
        "Video reference",
        "- Project frame rate is saved in metadata; default is 25 fps.",
        "- BWF time reference remains sample-accurate.",
        "",
        "Safety buffer",
        "- Each armed track has its own disk ring buffer.",
        "- Buffer margin: 10.9s at 48 kHz, 5.4s at 96 kHz, 2.7s at 192 kHz.",
        "",
        "Auto split",
        "- Default is OFF: one WAV per armed track.",
        "- Button cycles OFF, 60m, 90m, 120m before recording.",
        "- When enabled, files use part001, part002, etc.",
        "- BWF time reference keeps split parts aligned.",
        "",
        "Status",
        "- OK: normal.",
        "- BUFFER: disk is falling behind.",
        "- DROPS: samples were lost.",
        "- DISK ERR: write error.",
        "- LOW DISK: disk space is low.",
        "- SEG: current split segment.",
        "",
        "Space at 48 kHz / 24 bit",
        "- About 0.52 GB per hour per track.",
        "- 32 tracks for 8 hours: about 133 GB.",
        "",
        "For long sessions",
        "- Use a fast local SSD.",
        "- Disable sleep/updates.",
        "- Test with the real track count before a critical job.",
    };

    juce::StringArray text;

    for (const auto* line : lines)
        text.add (line);

    return text.joinIntoString ("\n");
}

std::unique_ptr<juce::TextEditor> createContent()
{
    auto editor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    editor->setMultiLine (true, true);
    editor->setReadOnly (true);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (false);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff151515));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffdddddd));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff303030));
    editor->setFont (JuceCompat::monoFont (12.0f));
    editor->setText (getText(), false);
    editor->setSize (540, 430);
    return editor;
}

void show()
{
    Dialogs::launch (createContent(), "Recording Help", juce::Colour (0xff151515), true);
}
} // namespace RecordingHelp
