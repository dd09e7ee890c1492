// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackMeters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
/** A run of samples' lowest and highest values (from 0: a column's extremes
    start there) and the sum of their squares, read in one pass, four lanes
    at a time where the processor has them. */
struct Scan
{
    float low = 0.0f, high = 0.0f, squares = 0.0f;
};

Scan scan (const float* x, int n) noexcept
{
    Scan result;
    int j = 0;

#if defined(__SSE2__)
    auto low = _mm_setzero_ps(), high = low, squares = low;

    for (; j + 4 <= n; j += 4)
    {
        const auto v = _mm_loadu_ps (x + j);
        low = _mm_min_ps (low, v);
        high = _mm_max_ps (high, v);
        squares = _mm_add_ps (squares, _mm_mul_ps (v, v));
    }

    alignas (16) float lanes[3][4];
    _mm_store_ps (lanes[0], low);
    _mm_store_ps (lanes[1], high);
    _mm_store_ps (lanes[2], squares);

    for (int k = 0; k < 4; ++k)
    {
        result.low = juce::jmin (result.low, lanes[0][k]);
        result.high = juce::jmax (result.high, lanes[1][k]);
        result.squares += lanes[2][k];
    }
#endif

    for (; j < n; ++j)
    {
        result.low = juce::jmin (result.low, x[j]);
        result.high = juce::jmax (result.high, x[j]);
        result.squares += x[j] * x[j];
    }

    return result;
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

    // The block is scanned once, a waveform column at a time; the column
    // extremes also give the block's peak, their squares its VU. Columns start
    // from 0 on both sides.
    float peak = level.ppm.load (std::memory_order_relaxed) * std::pow (ppmDecay, (float) numSamples);
    float blockPeak = 0.0f, blockSquares = 0.0f;

    for (int j = 0; j < numSamples;)
    {
        const int n = juce::jmin (numSamples - j, WaveformBuffer::samplesPerColumn - wave.bucketCount);
        const auto range = scan (input + j, n);
        wave.bucketHigh = juce::jmax (wave.bucketHigh, range.high);
        wave.bucketLow = juce::jmax (wave.bucketLow, -range.low);
        blockPeak = juce::jmax (blockPeak, range.high, -range.low);
        blockSquares += range.squares;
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

        const float rms = std::sqrt (blockSquares / (float) numSamples);
        level.vuState = vuCoeff * level.vuState + (1.0f - vuCoeff) * rms;
        level.vu.store (level.vuState, std::memory_order_relaxed);
    }
}
