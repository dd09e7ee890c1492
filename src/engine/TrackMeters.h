// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RingSet.h"
#include "WaveformBuffer.h"

#include <array>
#include <atomic>
#include <memory>

/** Every track slot's peak (PPM) and VU level, its overs and its waveform
    overview, made by the audio callback from each block it hears.

    An over is a run of at least overRunSamples consecutive samples at or
    above overLevel (-0.1 dBFS), the usual sign that the input reached
    digital full scale; runs carry across blocks. Each run counts once, and
    the count stays until the message thread clears it.

    Threads and orders: meter() on the audio thread; levels are relaxed stores
    there and relaxed loads anywhere; the waveforms follow WaveformBuffer. The
    ballistics are set at the device's start and the resets made by the message
    thread while the device is about to start or the slot is heard no more;
    the audio thread alone follows a change of the block size.
*/
class TrackMeters final
{
public:
    static constexpr int slots = RingSet::slots;

    /** The peak meter falls 20 dB in 1.5 s, the VU meter integrates over 300 ms. */
    static constexpr float ppmFallDb = 20.0f;
    static constexpr float ppmFallSeconds = 1.5f;
    static constexpr float vuIntegrationSeconds = 0.3f;

    /** -0.1 dBFS, and the run of samples there that makes an over. */
    static constexpr float overLevel = 0.98855309f;
    static constexpr int overRunSamples = 3;

    /** All waveform memory is made here, zero-filled. */
    TrackMeters();

    /** At the device's start: the ballistics for its rate and block size. */
    void setBallistics (double rate, int blockSize);

    /** The audio thread: one block of a slot's input. */
    void meter (int slot, const float* input, int numSamples) noexcept;

    /** A slot's levels back to silence. */
    void resetLevels (int slot) noexcept;

    float ppm (int slot) const noexcept { return levels[(size_t) slot].ppm.load (std::memory_order_relaxed); }

    /** Overs since the slot's were last cleared; any thread. */
    int overs (int slot) const noexcept { return levels[(size_t) slot].overs.load (std::memory_order_relaxed); }

    /** The message thread: the slot's overs back to none. */
    void clearOvers (int slot) noexcept { levels[(size_t) slot].overs.store (0, std::memory_order_relaxed); }
    float vu (int slot) const noexcept { return levels[(size_t) slot].vu.load (std::memory_order_relaxed); }
    WaveformBuffer& waveform (int slot) noexcept { return *waveforms[(size_t) slot]; }
    const WaveformBuffer& waveform (int slot) const noexcept { return *waveforms[(size_t) slot]; }

private:
    struct Levels
    {
        std::atomic<float> ppm { 0.0f };
        std::atomic<float> vu { 0.0f };
        float vuState = 0.0f; // the audio thread's smoother state; equals vu after each block
        std::atomic<int> overs { 0 }; // the audio thread adds, the message thread clears (relaxed)
        int overRun = 0; // the audio thread's: samples at the over level that ended the last block
    };

    static void countOvers (Levels& level, const float* input, int numSamples, float blockPeak) noexcept;

    std::array<Levels, slots> levels;
    std::array<std::unique_ptr<WaveformBuffer>, slots> waveforms;
    float ppmDecay = 0.9999f;
    float vuExponent = -1.0f / (48000.0f * vuIntegrationSeconds); // per sample
    int vuBlock = 0; // the block size vuCoeff is for (the audio thread's, once started)
    float vuCoeff = 0.9f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMeters)
};
