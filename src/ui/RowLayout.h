// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace RowLayout
{
/** Carves slots off the left of `row`, in order: a component gets its width (an
        upper bound, cut to what is left, never negative) shrunk by `inset` at top
        and bottom; a slot without a component is a gap left empty. */
inline void carve (juce::Rectangle<int>& row, std::initializer_list<std::pair<juce::Component*, int>> slots, int inset = 0)
{
    for (const auto& [component, width] : slots)
    {
        const auto bounds = row.removeFromLeft (width);

        if (component != nullptr)
            component->setBounds (bounds.reduced (0, juce::jmin (inset, bounds.getHeight() / 2)));
    }
}
} // namespace RowLayout
