// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A question before something that cannot be undone, whose safe answer is
    the default: Return and Escape both give it, so a tired hand on the
    keyboard never takes the other. Message thread. */
namespace Question
{
/** Shows the question and returns at once; `onRisky` runs if the user answers
    `riskyButton`, `onSafe` (if any) for `safeButton`. The window deletes
    itself when answered. */
juce::Component* ask (const juce::String& title, const juce::String& message, const juce::String& safeButton, const juce::String& riskyButton, std::function<void()> onRisky, std::function<void()> onSafe = {});
} // namespace Question
