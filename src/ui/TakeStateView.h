// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/SessionSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The recorder screen's state at a glance, meant to be read from across the
    room: a block whose look alone tells the state, with its word and the
    take time in digits as tall as the block allows (the screen scales the
    block with the window).

    - recording: white "REC" and time on full red;
    - recording without audio (the device lost, or nothing arriving):
      yellow and black hazard stripes round a black field, the reason in
      yellow, the time still counting in white;
    - finishing: black on amber, the seconds still to write;
    - stopped: grey on a dark field, the last take's time.

    Message thread: show() with each new picture; it repaints only when
    what it draws changes.
*/
class TakeStateView final : public juce::Component
{
public:
    enum class Look
    {
        stopped,
        recording,
        noAudio,
        finishing
    };

    TakeStateView() = default;

    void show (const SessionSnapshot& picture);

    Look look() const noexcept { return shownLook; }
    const juce::String& word() const noexcept { return shownWord; }
    const juce::String& time() const noexcept { return shownTime; }

    void paint (juce::Graphics& g) override;

private:
    void drawHazardFrame (juce::Graphics& g, juce::Rectangle<float> area, float thickness) const;

    Look shownLook = Look::stopped;
    juce::String shownWord { "STOPPED" }, shownTime { "00:00:00" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeStateView)
};
