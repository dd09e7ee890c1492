// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small round light: green while a signal arrives on an input, dark
    otherwise. Repaints only when it changes. Message thread only. */
class SignalLight final : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    SignalLight() = default;

    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }

    void paint (juce::Graphics& g) override;

private:
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalLight)
};
