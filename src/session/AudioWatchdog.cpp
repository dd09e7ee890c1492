// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioWatchdog.h"

AudioWatchdog::AudioWatchdog (const RecorderEngine& e) : engine (e) {}

void AudioWatchdog::takeStarted()
{
    // -1 means no count seen yet, so the first tick takes the count and the time as its start.
    lastCount = -1;
    audioMissing = false;
    // The device's present figure is the baseline, so xruns from before the take are not counted.
    lastDeviceXRuns = engine.deviceXRuns();
    xRuns = 0;
}

void AudioWatchdog::tick (double nowMs)
{
    // Outside a take the alarm is cleared and the count forgotten, so the next take starts afresh.
    if (! engine.isRecording())
    {
        audioMissing = false;
        lastCount = -1;
        return;
    }

    if (const auto count = engine.samplesCaptured(); count != lastCount)
    {
        lastCount = count;
        lastChangeMs = nowMs;
    }

    // For example, a count unchanged since 1000 ms reads as missing at 1600 ms, as 600 is more
    // than 500.
    audioMissing = nowMs - lastChangeMs > silenceLimitMs;

    // A device that was reopened counts from zero again.
    const int deviceCount = engine.deviceXRuns();
    // When the device's figure falls, this adds 0 and then takes the lower figure as the new base.
    xRuns += juce::jmax (0, deviceCount - lastDeviceXRuns);
    lastDeviceXRuns = deviceCount;
}
