// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterMath.h"

namespace MeterMath
{
float linToMeterPos (float level)
{
    // Zero and negative levels are caught here because log10 has no finite value for them.
    if (level <= 0.0f)
        return 0.0f;

    // For example, 0.1 gives -20 dB, so (−20 + 60) / 60 ≈ 0.667; 0.001 gives -60 dB, which lands
    // at 0.
    return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (level) + 60.0f) / 60.0f);
}

float peakMarkerPos (float peakHold)
{
    if (peakHold <= 0.0f)
        return -1.0f;

    const float q = (20.0f * std::log10 (peakHold) + 60.0f) / 60.0f;
    // Below -60 dBFS, q is negative and no marker is drawn. Up to 0.001 (about 0.06 dB above -60)
    // the marker is hidden too. Above 0 dBFS it clamps to 1.
    return q >= 0.0f && juce::jmin (q, 1.0f) > 0.001f ? juce::jmin (q, 1.0f) : -1.0f;
}

juce::String levelToDbString (float level)
{
    if (level <= 0.000001f)
        return "-inf";

    const float db = 20.0f * std::log10 (level);

    if (db < -60.0f)
        return "-60";

    // Adding 0 turns a -0.0 (a level a hair below full scale) into 0.0.
    return db > -10.0f ? juce::String (std::round (db * 10.0f) / 10.0f + 0.0f, 1) : juce::String (juce::roundToInt (db));
}

void Ballistics::tick (float ppm, float vu) noexcept
{
    // A higher input lifts the bar at once; otherwise it falls to 85 % each tick, e.g. 0.5 becomes
    // 0.425.
    displayPpm = juce::jmax (displayPpm * fallPerTick, ppm);
    displayVu = juce::jmax (displayVu * fallPerTick, vu);

    // The test is strict, so a level equal to the held peak does not restart the hold.
    if (ppm > peakHold)
    {
        peakHold = ppm;
        peakHoldTicks = holdTicks;
    }
    else if (peakHoldTicks >= 1)
    {
        --peakHoldTicks;
    }
    else
    {
        // Once the hold has run out, the peak decays by 3 % a tick until a louder one arrives.
        peakHold *= peakFallPerTick;
    }
}
} // namespace MeterMath
