// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A timecode's rate: 24, 25 or 30 frames a second by its labels, perhaps
    running at 1000/1001 of that (23.976, 29.97), and at 29.97 perhaps
    drop-frame (labels that skip two frame numbers a minute, but every tenth,
    to keep up with the clock).

    A timecode's frame n begins rate * n / fps samples after its midnight:
    real time, so that 29.97 NDF and 23.976 labels run slower than the clock,
    and editors find a file at the label its time reference names.

    A plain value; any thread.
*/
struct TimecodeRate
{
    int nominal = 25; // frames a second by the labels: 24, 25 or 30
    bool pulledDown = false; // runs at nominal * 1000 / 1001
    bool dropFrame = false; // 30 pulled down only

    /** A frame rate as projects name it ("23.976", "24", "25", "29.97", "30"). */
    static std::optional<TimecodeRate> fromName (const juce::String& name);
    juce::String name() const;

    /** "DF" or "NDF", as iXML flags it. */
    juce::String flag() const { return dropFrame ? "DF" : "NDF"; }

    double framesPerSecond() const noexcept { return pulledDown ? nominal * 1000.0 / 1001.0 : (double) nominal; }

    /** The frames of one day of labels, 00:00:00:00 to 23:59:59:29. */
    juce::int64 framesPerDay() const noexcept;

    /** The frame of a label, counted from 00:00:00:00; -1 for a label the
        rate has not (a frame number beyond it, or one drop-frame skips). */
    juce::int64 frameOf (int hours, int minutes, int seconds, int frame) const noexcept;

    /** The label of a frame ("10:00:00:00", drop-frame "10:00:00;00"),
        counted from a midnight, past which it begins again. */
    juce::String label (juce::int64 frame) const;

    /** The first sample of a frame at a sample rate, to the nearest sample. */
    juce::int64 samplesOf (juce::int64 frame, int sampleRate) const noexcept;

    /** The frame a sample lies in: the last whose first sample is not after it. */
    juce::int64 frameAt (juce::int64 sample, int sampleRate) const noexcept;

    /** The frames a second as numerator / denominator: 24000 / 1001, 25 / 1 ... */
    juce::int64 numerator() const noexcept { return pulledDown ? nominal * 1000LL : nominal; }
    juce::int64 denominator() const noexcept { return pulledDown ? 1001 : 1; }

    bool operator== (const TimecodeRate& other) const noexcept
    {
        return nominal == other.nominal && pulledDown == other.pulledDown && dropFrame == other.dropFrame;
    }

    bool operator!= (const TimecodeRate& other) const noexcept { return ! operator== (other); }
};
