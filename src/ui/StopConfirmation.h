// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The question asked before something ends a running take (leaving the
    recorder screen, quitting): "Stop the recording and <what next>?" with the
    take's time. "Keep recording" is the default: Return and Escape both answer
    it, so a tired hand on the keyboard never ends the take. The take runs on
    while the question is open. Message thread. */
namespace StopConfirmation
{
constexpr const char* keepButton = "Keep recording";
constexpr const char* stopButton = "Stop recording";

/** Shows the question and returns at once; `onStop` runs if the user answers
    "Stop recording". The window deletes itself when answered. */
juce::Component* ask (const juce::String& whatNext, double takeSeconds, std::function<void()> onStop);
} // namespace StopConfirmation
