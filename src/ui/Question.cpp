// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Question.h"

namespace Question
{
// Builds a warning AlertWindow whose safe button returns 0 and is bound to both Return and Escape,
// and whose risky button returns 1. The unique_ptr gives the window up so it can go modal with
// deletion on dismissal, and JUCE then deletes it. The callback runs `onRisky` only for answer 1;
// any other answer runs `onSafe` if one is given. The returned pointer stays valid only until the
// question is answered.
juce::Component* ask (const juce::String& title, const juce::String& message, const juce::String& safeButton, const juce::String& riskyButton, std::function<void()> onRisky, std::function<void()> onSafe)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);
    window->addButton (safeButton, 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (riskyButton, 1);

    auto* shown = window.release();
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([onRisky = std::move (onRisky), onSafe = std::move (onSafe)] (int answer)
                                                                       {
                                                                           const auto& chosen = answer == 1 ? onRisky : onSafe;

                                                                           if (chosen)
                                                                               chosen(); }),
                            true);
    return shown;
}
} // namespace Question
