// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Dialogs
{
/** Opens a tool window (help, device, OSC, folder) that owns `content`: native
    title bar, Escape closes it, centred on the screen. It is not modal: the
    windows behind it keep taking clicks, so STOP is never out of reach while
    it is open. Closing (its close button, Escape, or hiding it) deletes it a
    moment later; one still open is deleted when JUCE shuts down. Returns at
    once. Message thread. */
void launch (std::unique_ptr<juce::Component> content, const juce::String& title, juce::Colour background, bool resizable);

/** Closes the tool window that holds `content`, if it is in one. */
void closeWindowOf (juce::Component& content);
} // namespace Dialogs
