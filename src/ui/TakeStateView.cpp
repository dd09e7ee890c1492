// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeStateView.h"
#include "platform/JuceCompat.h"

namespace
{
const juce::Colour recordingRed { 0xffd81515 }, hazardYellow { 0xffffd21a }, finishingAmber { 0xffe69a1e };
const juce::Colour stoppedField { 0xff1f1f1f }, stoppedText { 0xff9a9a9a };

// Finishing is checked first, so a take still being written shows amber whatever isRecording()
// says.
TakeStateView::Look lookOf (const SessionSnapshot& picture)
{
    if (picture.transport == SessionSnapshot::Transport::finishing)
        return TakeStateView::Look::finishing;

    if (! picture.isRecording())
        return TakeStateView::Look::stopped;

    // Either safety flag turns a running take into the hazard look; wordOf tells them apart.
    return picture.safety.deviceLost || picture.safety.audioMissing ? TakeStateView::Look::noAudio : TakeStateView::Look::recording;
}

juce::String wordOf (TakeStateView::Look look, const SessionSnapshot& picture)
{
    switch (look)
    {
        case TakeStateView::Look::recording:
            return "REC";
        case TakeStateView::Look::noAudio:
            // When both flags are set, the lost device is the reason shown.
            return picture.safety.deviceLost ? "REC: DEVICE LOST" : "REC: NO AUDIO";
        case TakeStateView::Look::finishing:
            // The seconds left are clamped at zero and shown to one decimal: 2.34 gives "FINISHING
            // 2.3 s", and -0.2 gives "FINISHING 0.0 s".
            return "FINISHING " + juce::String (juce::jmax (0.0, picture.safety.finishingSeconds), 1) + " s";
        case TakeStateView::Look::stopped:
            break;
    }

    return "STOPPED";
}
} // namespace

void TakeStateView::show (const SessionSnapshot& picture)
{
    const auto look = lookOf (picture);
    const auto word = wordOf (look, picture);
    // Whole seconds from afar; the exact time is on every file and in the log.
    const auto time = picture.timeText().upToLastOccurrenceOf (".", false, false);

    // All three must match to skip, so a new whole second repaints while repeated identical
    // pictures do not.
    if (look == shownLook && word == shownWord && time == shownTime)
        return;

    shownLook = look;
    shownWord = word;
    shownTime = time;
    repaint();
}

// The word takes the top third, the time the rest; both grow with the block.
void TakeStateView::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    // The corner is a tenth of the height, at most 8: a 50-pixel block gets 5.
    const float corner = juce::jmin (8.0f, area.getHeight() * 0.1f);
    juce::Colour field = stoppedField, text = stoppedText;

    switch (shownLook)
    {
        case Look::recording:
            field = recordingRed;
            text = juce::Colours::white;
            break;
        case Look::noAudio:
            field = juce::Colours::black;
            text = hazardYellow;
            break;
        case Look::finishing:
            field = finishingAmber;
            text = juce::Colours::black;
            break;
        case Look::stopped:
            break;
    }

    g.setColour (field);
    g.fillRoundedRectangle (area, corner);

    if (shownLook == Look::noAudio)
    {
        // The stripes are at least 4 pixels or 9% of the height (9 for 100 pixels), and the text
        // area then shrinks inside them.
        const float thickness = juce::jmax (4.0f, area.getHeight() * 0.09f);
        drawHazardFrame (g, area, thickness);
        area = area.reduced (thickness);
    }
    else if (shownLook == Look::stopped)
    {
        g.setColour (juce::Colour (0xff3a3a3a));
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }

    // Margins are 8% of the height at the sides and 4% above and below; the word then takes 36% of
    // what is left.
    auto inner = area.reduced (area.getHeight() * 0.08f, area.getHeight() * 0.04f);
    const auto wordArea = inner.removeFromTop (inner.getHeight() * 0.36f);
    g.setColour (text);
    g.setFont (JuceCompat::font (wordArea.getHeight() * 0.95f, juce::Font::bold));
    // One line with a minimum horizontal scale of 0.6 squeezes a long word such as "REC: DEVICE
    // LOST" instead of wrapping it.
    g.drawFittedText (shownWord, wordArea.toNearestInt(), juce::Justification::centred, 1, 0.6f);

    g.setColour (shownLook == Look::noAudio ? juce::Colours::white : text);
    g.setFont (JuceCompat::monoFont (inner.getHeight() * 0.95f).boldened());
    g.drawFittedText (shownTime, inner.toNearestInt(), juce::Justification::centred, 1, 0.5f);
}

// Diagonal stripes inside the block's edge: the look of a hazard, unlike
// anything else on the screen.
void TakeStateView::drawHazardFrame (juce::Graphics& g, juce::Rectangle<float> area, float thickness) const
{
    // Restoring the state afterwards lifts the ring clip, so the text drawn later is not confined
    // to the frame.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path frame;
    frame.addRectangle (area);
    frame.addRectangle (area.reduced (thickness));
    // Even-odd filling makes the inner rectangle a hole, leaving a clip only `thickness` wide.
    frame.setUsingNonZeroWinding (false);
    g.reduceClipRegion (frame);
    g.setColour (hazardYellow);
    g.fillRect (area);
    g.setColour (juce::Colours::black);

    // Stripes and gaps are each 1.5 times the frame thickness.
    const float stripe = thickness * 1.5f;

    // Each band leans right by the area's height, so starting one height left covers the frame's
    // bottom-left corner.
    for (float x = area.getX() - area.getHeight(); x < area.getRight(); x += stripe * 2.0f)
    {
        juce::Path band;
        band.startNewSubPath (x, area.getBottom());
        band.lineTo (x + stripe, area.getBottom());
        band.lineTo (x + stripe + area.getHeight(), area.getY());
        band.lineTo (x + area.getHeight(), area.getY());
        band.closeSubPath();
        g.fillPath (band);
    }
}
