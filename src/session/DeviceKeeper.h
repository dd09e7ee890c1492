// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

/** Keeps a take's audio device: when it stops during a take, the device that
    was in use is opened anew once a second until it is back (a JACK server
    that went away needs a new client, and a fresh look at the devices there
    are, as a scan while the server was away found none). Message thread only;
    the device manager must outlive it.
*/
class DeviceKeeper final
{
public:
    static constexpr double reopenIntervalMs = 1000.0;

    explicit DeviceKeeper (juce::AudioDeviceManager& manager) : deviceManager (manager) {}

    /** The device stopped during a take: it is the one to open again. Read
        now, as a failed attempt to open it clears the manager's own record. */
    void deviceLost();

    /** It is back, or there is no take to keep it for. */
    void forget() { toReopen.reset(); }

    /** From the session's timer: one more attempt once a second. */
    void tick (double nowMs);

    /** The device in use, for the take's log. */
    juce::String describe() const;

private:
    juce::AudioDeviceManager& deviceManager;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> toReopen;
    double lastAttemptMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceKeeper)
};
