// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The device's inputs as the project editor offers them: their names, what
    feeds each (under the recorder's JACK client: the ports connected to its
    input port, and the alias of a single one), and whether a signal arrives
    on each.

    Registered with the device manager for its lifetime, while no session
    records. Threads: the constructor, the destructor and poll() with what it
    updates on the message thread; the device's callbacks on the audio
    thread, which never locks, allocates or calls the system. `heardAt` is
    written by the audio thread and read by the message thread (relaxed:
    each is a count on its own); `channelOf` is written while the device is
    stopped (audioDeviceAboutToStart).
*/
class InputSurvey final : public juce::AudioIODeviceCallback,
                          private juce::ChangeListener
{
public:
    static constexpr int maxInputs = 128;
    static constexpr float signalLevel = 0.001f; // -60 dBFS: above the noise of an unused input
    static constexpr double heardSeconds = 0.3; // a light stays lit this long after a signal

    struct Input
    {
        juce::String name; // as the device calls it
        juce::String alias; // the hardware's own name for what feeds it, where the device can tell
        juce::StringArray feeders; // what feeds it, where the device can tell

        /** "in_1 <- system:capture_1 (alsa_pcm:Mic 1)", or less: what is
            patched in before the hardware's name, which a short box cuts. */
        juce::String describe() const;
    };

    explicit InputSurvey (juce::AudioDeviceManager& manager);
    ~InputSurvey() override;

    /** From a timer: the names again when the device or the connections
        changed. True when getInputs() changed. */
    bool poll();

    /** The device's inputs; empty without a device. */
    const std::vector<Input>& getInputs() const noexcept { return inputs; }

    /** A signal arrived on that input (from 0) within heardSeconds. */
    bool isHeard (int input) const;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { deviceChanged = true; }
    std::vector<Input> readInputs();

    juce::AudioDeviceManager& deviceManager;
    std::vector<Input> inputs;
    bool deviceChanged = true;
    int graphVersion = -1; // of the recorder's JACK client, when read

    std::array<int, maxInputs> channelOf {}; // the device's channel of each active input, in order
    std::atomic<juce::int64> samplesSeen { 0 };
    std::array<std::atomic<juce::int64>, maxInputs> heardAt {}; // samplesSeen after the last block with a signal; -1: never
    std::atomic<double> rate { 48000.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputSurvey)
};
