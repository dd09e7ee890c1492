// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The audio callback at full load (128 armed tracks recording, 512-frame blocks)
// against copying the same samples into per-track rings and scanning their peak;
// and the same with the takes stamped from LTC on an input, against without.
#include "RatioReporter.h"
#include "engine/RecorderEngine.h"
#include "support/FakeAudioDevice.h"

namespace
{
// One input channel per track, so each of the 128 tracks records its own channel.
constexpr int numTracks = RecorderEngine::maxTracks;
constexpr int blockSize = 512;

// Seed 42 gives every run and every benchmark the same block. Each sample is nextFloat() in [0, 1)
// times 1.6 minus 0.8, so it falls in [-0.8, 0.8); for example 0.25 maps to -0.4.
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (numTracks, blockSize);
    juce::Random random (42);

    for (int c = 0; c < numTracks; ++c)
        for (int j = 0; j < blockSize; ++j)
            input.setSample (c, j, random.nextFloat() * 1.6f - 0.8f);

    return input;
}

// Shared by both engine benchmarks, which differ only in whether the project takes its time
// reference from LTC.
void runCallback (benchmark::State& state, bool stampedFromLtc)
{
    auto engine = std::make_unique<RecorderEngine>();
    FakeAudioDevice device (48000.0, blockSize, numTracks);
    engine->audioDeviceAboutToStart (&device);
    auto project = ProjectDef::makeDefault (numTracks);

    if (stampedFromLtc)
    {
        project.timeReference = ProjectDef::TimeReference::ltc;
        // The last channel, index 127, is named as the LTC input, and it still carries makeInput's
        // random samples.
        project.ltcInput = numTracks - 1;
    }

    engine->loadProject (project);
    // No disk writer: the loop below consumes the rings.
    engine->beginCapture ({ juce::File::getSpecialLocation (juce::File::tempDirectory), "Bench" });

    const auto input = makeInput();

    for (auto _ : state)
    {
        // One timed callback per iteration: all 128 inputs, no outputs, 512 frames.
        engine->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numTracks, nullptr, 0, blockSize, {});

        for (int i = 0; i < numTracks; ++i)
        {
            auto* ring = engine->getRingBuffer (i);
            // Reading the whole fill with a no-op reader empties each ring every iteration. This
            // keeps the callback from ever finding a ring full.
            ring->read (ring->getFill(), [] (const float*, int, const float*, int) {});
        }
    }

    engine->endCapture();

    // A nonzero dropped count means the callback could not place its blocks, so the timing is
    // reported as an error rather than a result.
    if (engine->figuresOf (DestinationRole::output).droppedSamples != 0)
        state.SkipWithError ("blocks were dropped");

    // Items are samples: 128 × 512 = 65,536 per iteration.
    state.SetItemsProcessed (state.iterations() * numTracks * blockSize);
}

void engineCallback (benchmark::State& state)
{
    runCallback (state, false);
}

void engineCallbackWithLtc (benchmark::State& state)
{
    runCallback (state, true);
}

// The floor the engine is judged against: per track, a ring write, an immediate drain and a peak
// scan, with no engine in between.
void copyAndPeakBaseline (benchmark::State& state)
{
    std::vector<std::unique_ptr<TrackRingBuffer>> rings;
    for (int i = 0; i < numTracks; ++i)
        rings.push_back (std::make_unique<TrackRingBuffer>());

    std::vector<float> peaks ((size_t) numTracks);
    const auto input = makeInput();

    for (auto _ : state)
    {
        for (int i = 0; i < numTracks; ++i)
        {
            const auto* source = input.getReadPointer (i);
            auto& ring = *rings[(size_t) i];
            ring.write (source, blockSize);
            ring.read (blockSize, [] (const float*, int, const float*, int) {});

            const auto range = juce::FloatVectorOperations::findMinAndMax (source, blockSize);
            // The peak is the larger magnitude of the block's minimum and maximum, held across
            // iterations. For example, a range of -0.7 to 0.5 gives 0.7.
            peaks[(size_t) i] = juce::jmax (peaks[(size_t) i], -range.getStart(), range.getEnd());
        }

        // Marks the peaks as used, so the compiler cannot drop the scan from the timed loop.
        benchmark::DoNotOptimize (peaks.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * numTracks * blockSize);
}
} // namespace

BENCHMARK (engineCallback)->Unit (benchmark::kMicrosecond);
BENCHMARK (engineCallbackWithLtc)->Unit (benchmark::kMicrosecond);
BENCHMARK (copyAndPeakBaseline)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Both comparisons use time (false). The engine's callback may take at most 2× the baseline,
    // and LTC stamping may add at most 5% to the plain engine callback.
    return runWithComparisons (argc, argv, { { "engineCallback", "copyAndPeakBaseline", "audio callback, 128 tracks x 512 frames", false, 2.0 }, { "engineCallbackWithLtc", "engineCallback", "the same, the takes stamped from LTC", false, 1.05 } });
}
