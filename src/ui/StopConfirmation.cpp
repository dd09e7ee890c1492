// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopConfirmation.h"
#include "Question.h"
#include "session/StatusText.h"

namespace StopConfirmation
{
juce::Component* ask (const juce::String& whatNext, double takeSeconds, std::function<void()> onStop)
{
    juce::String time;
    // formatTime fills `time` from the take's seconds for the question's second line.
    StatusText::formatTime (takeSeconds, time);
    // The keep answer is passed before the stop answer; onStop moves into the question, whose
    // window is returned.
    return Question::ask ("Stop the recording and " + whatNext + "?", "The take has been recording for " + time + ". It goes on until you answer.", keepButton, stopButton, std::move (onStop));
}
} // namespace StopConfirmation
