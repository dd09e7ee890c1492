// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Recording Help" window that both screens' HELP buttons open. */
namespace RecordingHelp
{
/** The help text: 36 lines, no line feed after the last. */
juce::String getText();

/** The read-only, word-wrapped text view that the window shows. */
std::unique_ptr<juce::TextEditor> createContent();

/** Opens the window and returns at once; it deletes itself and its content
        when closed. Message thread. */
void show();
} // namespace RecordingHelp
