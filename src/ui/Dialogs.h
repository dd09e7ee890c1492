// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Dialogs
{
/** Opens a dialog window that owns `content` and deletes itself when closed:
        native title bar, Escape closes it, centred on the screen. Returns at once.
        Message thread. */
void launch (std::unique_ptr<juce::Component> content, const juce::String& title, juce::Colour background, bool resizable);
} // namespace Dialogs
