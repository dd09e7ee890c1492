// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopConfirmation.h"
#include "session/StatusText.h"

namespace StopConfirmation
{
juce::Component* ask (const juce::String& whatNext, double takeSeconds, std::function<void()> onStop)
{
    juce::String time;
    StatusText::formatTime (takeSeconds, time);

    auto window = std::make_unique<juce::AlertWindow> ("Stop the recording and " + whatNext + "?",
                                                       "The take has been recording for " + time + ". It goes on until you answer.",
                                                       juce::MessageBoxIconType::WarningIcon);
    window->addButton (keepButton, 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (stopButton, 1);

    auto* shown = window.release();
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([onStop = std::move (onStop)] (int answer)
                                                                       {
                                                                           if (answer == 1 && onStop)
                                                                               onStop(); }),
                            true);
    return shown;
}
} // namespace StopConfirmation
