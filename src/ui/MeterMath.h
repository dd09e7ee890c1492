// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The level mathematics that every meter view shares: where a level sits on a
    meter, how it reads in dB, and the display ballistics. Pure; any thread. */
namespace MeterMath
{
/** 0 for a level of 0 or less, else (20 log10 level + 60) / 60 clamped to 0..1:
        -60 dBFS and below at 0, 0 dBFS and above at 1. */
float linToMeterPos (float level);

/** Where the peak-hold marker sits (0..1), or a negative value when none is
        drawn: no peak, or one below -60 dBFS or barely above it. */
float peakMarkerPos (float peakHold);

/** "-inf" up to -120 dBFS, "-60" below -60 dBFS, whole dB up to -10 dBFS and
        one decimal above, e.g. "-23", "-6.0", "0.0", "1.6". */
juce::String levelToDbString (float level);

/** Meter positions of the grid lines: -48, -36, -24, -18, -12 and -6 dBFS. */
constexpr int gridSixtieths[] = { 12, 24, 36, 42, 48, 54 };

/** Green up to this position (-18 dBFS), yellow up to the next (-6 dBFS), red above. */
constexpr float yellowFrom = 0.7f;
constexpr float redFrom = 0.9f;

enum class Zone
{
    green,
    yellow,
    red
};

/** Calls fn (from, to, zone) for each coloured stretch of a bar that reaches
        position p, from the bottom up, skipping empty ones (to <= from). */
template <typename Function>
void forEachZone (float p, Function&& fn)
{
    if (const float greenTop = juce::jmin (p, yellowFrom); greenTop > 0.0f)
        fn (0.0f, greenTop, Zone::green);

    if (const float yellowTop = juce::jmin (p, redFrom); yellowTop > yellowFrom)
        fn (yellowFrom, yellowTop, Zone::yellow);

    if (p > redFrom)
        fn (redFrom, p, Zone::red);
}

/** One meter's display state, advanced once per UI tick (30 Hz). */
struct Ballistics
{
    static constexpr float fallPerTick = 0.85f;
    static constexpr int holdTicks = 45;
    static constexpr float peakFallPerTick = 0.97f;

    /** Bars fall by 15 % a tick or jump up to the new level; a new peak is held
            for 45 ticks (1.5 s), then falls by 3 % a tick. */
    void tick (float ppm, float vu) noexcept;

    float displayPpm = 0.0f;
    float displayVu = 0.0f;
    float peakHold = 0.0f;
    int peakHoldTicks = 0;
};
} // namespace MeterMath
