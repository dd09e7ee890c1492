// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The recorder screen's notice, which never waits for an answer: a lasting
    one (what a start answered, a device rate the project does not ask for)
    stays until it is replaced or cleared; a brief one (a click the lock
    refused) shows over it for briefMs, then the lasting one returns.
    Message thread; tick() from the screen's timer. */
class NoticeLabel final : public juce::Label
{
public:
    static constexpr double briefMs = 4000.0;

    NoticeLabel() = default;

    void showLasting (const juce::String& text, juce::Colour colour);
    void showBrief (const juce::String& text, juce::Colour colour);
    bool hasLasting() const noexcept { return lasting.isNotEmpty(); }

    void tick();

private:
    juce::String lasting;
    juce::Colour lastingColour;
    double briefUntilMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticeLabel)
};
