// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/** Every safety condition that holds, side by side in the order given (the
    most urgent first), each as a tag in its own colour: red ones white on
    red, amber ones amber on a dark amber field, information grey. "OK" when
    none holds. Tags that do not fit the width end in "+n MORE"; the tooltip
    lists them all.

    Message thread: show() with each new picture's conditions; it repaints
    only when they change.
*/
class ConditionsView final : public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    using Condition = std::pair<juce::String, juce::Colour>;

    ConditionsView() = default;

    void show (const std::vector<Condition>& conditions);

    /** What it shows, joined by ", ": the first is the one-line summary. */
    juce::String text() const;
    const std::vector<Condition>& conditions() const noexcept { return shown; }

    void paint (juce::Graphics& g) override;

private:
    std::vector<Condition> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConditionsView)
};
