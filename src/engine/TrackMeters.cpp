// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackMeters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
// Eight running sums, so that the compiler can keep them in one vector register.
float sumOfSquares (const float* x, int n) noexcept
{
    float partial[8] = {};
    int j = 0;

    for (; j + 8 <= n; j += 8)
        for (int k = 0; k < 8; ++k)
            partial[k] += x[j + k] * x[j + k];

    float sum = 0.0f;

    for (; j < n; ++j)
        sum += x[j] * x[j];

    for (float p : partial)
        sum += p;

    return sum;
}
} // namespace

TrackMeters::TrackMeters()
{
    for (auto& waveform : waveforms)
        waveform = std::make_unique<WaveformBuffer>();
}

void TrackMeters::setBallistics (double rate, int blockSize)
{
    const auto sr = (float) rate;
    ppmDecay = std::pow (10.0f, -ppmFallDb / (sr * 20.0f * ppmFallSeconds));
    vuExponent = 1.0f / (sr * -vuIntegrationSeconds);
    vuBlock = blockSize;
    vuCoeff = std::exp ((float) blockSize * vuExponent);
}

void TrackMeters::resetLevels (int slot) noexcept
{
    auto& level = levels[(size_t) slot];
    level.ppm.store (0.0f);
    level.vu.store (0.0f);
    level.vuState = 0.0f;
}

// Only a block that reaches the over level is looked at sample by sample.
void TrackMeters::countOvers (Levels& level, const float* input, int numSamples, float blockPeak) noexcept
{
    if (blockPeak < overLevel)
    {
        level.overRun = 0;
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        level.overRun = std::abs (input[j]) >= overLevel ? juce::jmin (level.overRun + 1, overRunSamples + 1) : 0;

        if (level.overRun == overRunSamples)
            level.overs.fetch_add (1, std::memory_order_relaxed);
    }
}

void TrackMeters::meter (int slot, const float* input, int numSamples) noexcept
{
    auto& level = levels[(size_t) slot];
    auto& wave = *waveforms[(size_t) slot];

    // The block is scanned once per waveform column it touches; the column
    // extremes also give the block's peak. Columns start from 0 on both sides.
    float peak = level.ppm.load (std::memory_order_relaxed) * std::pow (ppmDecay, (float) numSamples);
    float blockPeak = 0.0f;

    for (int j = 0; j < numSamples;)
    {
        const int n = juce::jmin (numSamples - j, WaveformBuffer::samplesPerColumn - wave.bucketCount);
        const auto range = juce::FloatVectorOperations::findMinAndMax (input + j, n);
        wave.bucketHigh = juce::jmax (wave.bucketHigh, range.getEnd());
        wave.bucketLow = juce::jmax (wave.bucketLow, -range.getStart());
        blockPeak = juce::jmax (blockPeak, range.getEnd(), -range.getStart());
        wave.bucketCount += n;
        j += n;

        if (wave.bucketCount == WaveformBuffer::samplesPerColumn)
        {
            const auto count = wave.writeCount.load (std::memory_order_relaxed);
            wave.columns[count % WaveformBuffer::numColumns] = { -wave.bucketLow, wave.bucketHigh };
            wave.writeCount.store (count + 1, std::memory_order_release);
            wave.bucketHigh = 0.0f;
            wave.bucketLow = 0.0f;
            wave.bucketCount = 0;
        }
    }

    level.ppm.store (juce::jmax (peak, blockPeak), std::memory_order_relaxed);
    countOvers (level, input, numSamples, blockPeak);

    // A zero-length block leaves the VU where it is. A JACK graph can change
    // its block size while running: the VU's step follows.
    if (numSamples > 0)
    {
        if (numSamples != vuBlock)
        {
            vuBlock = numSamples;
            vuCoeff = std::exp ((float) numSamples * vuExponent);
        }

        const float rms = std::sqrt (sumOfSquares (input, numSamples) / (float) numSamples);
        level.vuState = vuCoeff * level.vuState + (1.0f - vuCoeff) * rms;
        level.vu.store (level.vuState, std::memory_order_relaxed);
    }
}
