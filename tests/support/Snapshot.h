// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a component into an image, as the screen would, without a window. */
juce::Image snapshot (juce::Component& component);

/** Saves a snapshot as <name>.png in MOLVANE_RENDER_DIR (default: "renders" in
    the working folder), to be looked at; returns the file. */
juce::File saveSnapshot (juce::Component& component, const juce::String& name);

/** A left-button press at (x, y) in the component's own coordinates. */
juce::MouseEvent makePress (juce::Component& component, float x, float y);
