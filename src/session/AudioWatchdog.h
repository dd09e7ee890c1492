// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RecorderEngine.h"

/** Watches a running take for audio that stops arriving (an interface
    unplugged, a device stopped) and for the device's over- and underruns.

    Message thread: tick() at a steady rate (the session's timer) and the
    getters. The engine's counts are any-thread reads.
*/
class AudioWatchdog final
{
public:
    /** How long the captured count may stand still during a take before the
        audio counts as missing. */
    static constexpr double silenceLimitMs = 500.0;

    explicit AudioWatchdog (const RecorderEngine& engine);

    /** A new take: no alarm, and xruns count from the device's figure now. */
    void takeStarted();

    /** Reads the engine; `nowMs` is a monotonic clock's reading. */
    void tick (double nowMs);

    bool isAudioMissing() const noexcept { return audioMissing; }

    /** The device's xruns since the take started. */
    int xRunsInTake() const noexcept { return xRuns; }

private:
    const RecorderEngine& engine;
    juce::int64 lastCount = -1;
    double lastChangeMs = 0.0;
    bool audioMissing = false;
    int lastDeviceXRuns = 0;
    int xRuns = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioWatchdog)
};
