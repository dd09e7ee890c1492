// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputSurvey.h"
#include "JackClientDevice.h"

juce::String InputSurvey::Input::describe() const
{
    // Each part is left out when empty: with no feeders and no alias the text is just the name,
    // and with one feeder and no alias it is "in_1 <- system:capture_1".
    return name + (feeders.isEmpty() ? juce::String() : " <- " + feeders.joinIntoString (", ")) + (alias.isNotEmpty() ? " (" + alias + ")" : juce::String());
}

InputSurvey::InputSurvey (juce::AudioDeviceManager& manager) : deviceManager (manager)
{
    // Every light starts at -1, the "never heard" mark, so no input shows a signal before a block
    // has shown one.
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& heard : heardAt)
        heard.store (-1, std::memory_order_relaxed);

    deviceManager.addChangeListener (this);
    // Registered last, once the lights are reset. If a device is already running, JUCE calls
    // audioDeviceAboutToStart here, which fills channelOf and the rate.
    deviceManager.addAudioCallback (this);
}

InputSurvey::~InputSurvey()
{
    // The audio callback goes first, so no block can reach this object while it is being
    // destroyed.
    deviceManager.removeAudioCallback (this);
    deviceManager.removeChangeListener (this);
}

// The recorder's JACK client tells of every change of ports and connections.
bool InputSurvey::poll()
{
    JUCE_ASSERT_MESSAGE_THREAD

    bool changed = std::exchange (deviceChanged, false);

    if (auto* jack = dynamic_cast<JackClientDevice*> (deviceManager.getCurrentAudioDevice()))
        changed = std::exchange (graphVersion, jack->graphVersion()) != jack->graphVersion() || changed;

    if (! changed)
        return false;

    auto fresh = readInputs();
    // Inputs are compared by their described text, so a change in name, feeders or alias counts as
    // a difference. A graph change that alters none of them returns false.
    const bool differs = fresh.size() != inputs.size()
                         || ! std::equal (fresh.begin(), fresh.end(), inputs.begin(), [] (const Input& a, const Input& b)
                                          { return a.describe() == b.describe(); });
    inputs = std::move (fresh);
    return differs;
}

std::vector<InputSurvey::Input> InputSurvey::readInputs()
{
    std::vector<Input> read;
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return read;

    const auto names = device->getInputChannelNames();

    // The list is cut at maxInputs, the size of the light arrays.
    for (int k = 0; k < juce::jmin (names.size(), maxInputs); ++k)
    {
        Input input { names[k], {}, {} };

        if (auto* jack = dynamic_cast<JackClientDevice*> (device))
        {
            input.feeders = jack->sourcesOf (k);

            // An alias is looked up only when exactly one port feeds the input. With two or more,
            // no single hardware name would apply.
            if (input.feeders.size() == 1)
                input.alias = jack->aliasOf (input.feeders[0]);
        }

        read.push_back (std::move (input));
    }

    return read;
}

bool InputSurvey::isHeard (int input) const
{
    if (input < 0 || input >= maxInputs)
        return false;

    const auto heard = heardAt[(size_t) input].load (std::memory_order_relaxed);
    // At 48000 Hz the window is 0.3 × 48000 = 14400 samples. If heardAt is 100000, the light stays
    // lit until samplesSeen passes 114400.
    return heard >= 0 && (double) (samplesSeen.load (std::memory_order_relaxed) - heard) <= heardSeconds * rate.load (std::memory_order_relaxed);
}

void InputSurvey::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                    int numInputChannels,
                                                    float* const* outputChannelData,
                                                    int numOutputChannels,
                                                    int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    // The count after this block is stamped on each input heard in it, and it matches the
    // samplesSeen stored below.
    const auto seen = samplesSeen.load (std::memory_order_relaxed) + numSamples;

    for (int i = 0; i < juce::jmin (numInputChannels, maxInputs); ++i)
    {
        if (inputChannelData[i] == nullptr)
            continue;

        const auto range = juce::FloatVectorOperations::findMinAndMax (inputChannelData[i], numSamples);

        if (juce::jmax (-range.getStart(), range.getEnd()) >= signalLevel)
            heardAt[(size_t) channelOf[(size_t) i]].store (seen, std::memory_order_relaxed);
    }

    samplesSeen.store (seen, std::memory_order_relaxed);

    for (int o = 0; o < numOutputChannels; ++o)
        if (outputChannelData[o] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[o], numSamples);
}

// JUCE hands the active inputs packed, in the order of their channels.
void InputSurvey::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto active = device->getActiveInputChannels();
    size_t packed = 0;

    // For example, if channels 0, 2 and 5 are active, channelOf begins {0, 2, 5}, so packed input
    // 1 lights channel 2.
    for (int channel = 0; channel < maxInputs && packed < channelOf.size(); ++channel)
        if (active[channel])
            channelOf[packed++] = channel;

    // A device that reports no rate is treated as 48000 Hz, so the window in isHeard never becomes
    // zero.
    rate.store (device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 48000.0, std::memory_order_relaxed);
}

void InputSurvey::audioDeviceStopped()
{
    // The lights go out when the device stops, so a signal from before a restart does not show
    // afterwards. samplesSeen keeps counting from where it was.
    for (auto& heard : heardAt)
        heard.store (-1, std::memory_order_relaxed);
}
