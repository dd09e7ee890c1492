// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimecodeRate.h"

namespace
{
// Drop-frame labels skip frames 00 and 01 at each minute but every tenth.
constexpr int droppedPerMinute = 2;
// A drop-frame minute has 1798 frames, and a ten-minute block has 17982, because its first minute
// keeps frames 00 and 01.
constexpr juce::int64 dfFramesPerMinute = 60 * 30 - droppedPerMinute;
constexpr juce::int64 dfFramesPerTenMinutes = 10 * dfFramesPerMinute + droppedPerMinute;

juce::String twoDigits (juce::int64 v)
{
    return juce::String (v).paddedLeft ('0', 2);
}

juce::int64 floorDiv (juce::int64 a, juce::int64 b) noexcept
{
    // C++ division truncates toward zero, so this steps down one when the signs differ:
    // floorDiv(-7, 2) is -3 - 1 = -4.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}
} // namespace

std::optional<TimecodeRate> TimecodeRate::fromName (const juce::String& name)
{
    // The pulled-down 30 here is not drop-frame, so "29.97" gives NDF. The name is trimmed before
    // comparing.
    for (const auto rate : { TimecodeRate { 24, true }, TimecodeRate { 24 }, TimecodeRate { 25 }, TimecodeRate { 30, true }, TimecodeRate { 30 } })
        if (rate.name() == name.trim())
            return rate;

    return {};
}

juce::String TimecodeRate::name() const
{
    return ! pulledDown ? juce::String (nominal) : nominal == 24 ? "23.976"
                                                                 : "29.97";
}

juce::int64 TimecodeRate::framesPerDay() const noexcept
{
    // For example, drop-frame gives 24 * 6 * 17982 = 2589408 frames, and 25 fps gives 2160000.
    return dropFrame ? 24 * 6 * dfFramesPerTenMinutes : 24LL * 3600 * nominal;
}

juce::int64 TimecodeRate::frameOf (int hours, int minutes, int seconds, int frame) const noexcept
{
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || frame < 0 || frame >= nominal)
        return -1;

    const juce::int64 totalMinutes = hours * 60 + minutes;
    const juce::int64 counted = (totalMinutes * 60 + seconds) * nominal + frame;

    if (! dropFrame)
        return counted;

    if (seconds == 0 && frame < droppedPerMinute && minutes % 10 != 0)
        return -1;

    // For example, 00:01:00;02 counts 1802 and loses 2 for one non-tenth minute, giving frame
    // 1800, the first after minute 0's 1800 frames.
    return counted - droppedPerMinute * (totalMinutes - totalMinutes / 10);
}

juce::String TimecodeRate::label (juce::int64 frame) const
{
    // The % operator keeps the sign of a negative frame, so one day is added back.
    auto n = frame % framesPerDay();

    if (n < 0)
        n += framesPerDay();

    // Drop-frame: the frame numbers each minute but every tenth skipped, back in.
    if (dropFrame)
    {
        const auto tens = n / dfFramesPerTenMinutes;
        const auto rest = n % dfFramesPerTenMinutes;
        // This is the inverse of frameOf: n = 1800 has tens 0 and rest 1800, so 2 is added and the
        // label reads 00:01:00;02.
        n += 9 * droppedPerMinute * tens + (rest < droppedPerMinute ? 0 : droppedPerMinute * ((rest - droppedPerMinute) / dfFramesPerMinute));
    }

    const auto seconds = n / nominal;
    return twoDigits (seconds / 3600) + ":" + twoDigits (seconds / 60 % 60) + ":" + twoDigits (seconds % 60) + (dropFrame ? ";" : ":") + twoDigits (n % nominal);
}

// rate * frame * den / num, with num / den the frames a second (24000 / 1001 ...).
juce::int64 TimecodeRate::samplesOf (juce::int64 frame, int sampleRate) const noexcept
{
    // Adding numerator before the floor rounds to the nearest sample: at 25 fps and 48000 Hz,
    // frame 1 is floor(96025 / 50) = 1920.
    return floorDiv (2 * frame * sampleRate * denominator() + numerator(), 2 * numerator());
}

juce::int64 TimecodeRate::frameAt (juce::int64 sample, int sampleRate) const noexcept
{
    // This estimate truncates exactly; the loops below settle it against samplesOf's rounded
    // starts.
    auto frame = floorDiv (sample * numerator(), (juce::int64) sampleRate * denominator());

    // Rounding may put a frame's first sample up to half a sample either side.
    while (samplesOf (frame + 1, sampleRate) <= sample)
        ++frame;

    while (samplesOf (frame, sampleRate) > sample)
        --frame;

    return frame;
}
