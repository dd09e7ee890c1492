// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The disk writer draining prefilled rings into 24-bit WAV files, against plain
// buffered writes of the same number of bytes into as many files in the same
// folder. Both end with fdatasync on every file, so that the disk rather than
// the page cache is what is measured.
#include "RatioReporter.h"
#include "engine/DiskWriter.h"
#include "engine/RecorderEngine.h"
#include "engine/RecordingFormat.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int numTracks = 32;
constexpr int blockSize = 1024;
constexpr int samplesPerTrack = 480 * blockSize; // 60 chunks, within one ring
constexpr juce::int64 bytesPerRun = (juce::int64) numTracks * samplesPerTrack * RecordingFormat::bytesPerSample;

juce::File benchFolder()
{
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("diskwriter-bench");
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Ends an iteration: every file synced to the disk (timed), then deleted and
// the disk left to settle (untimed).
void syncThenClear (benchmark::State& state, const juce::File& folder)
{
    const auto files = folder.findChildFiles (juce::File::findFiles, false);

    for (const auto& f : files)
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY);
        ::fdatasync (fd);
        ::close (fd);
    }

    state.PauseTiming();

    for (const auto& f : files)
        f.deleteFile();

    ::sync();
    state.ResumeTiming();
}

void diskWriterDrain (benchmark::State& state)
{
    const auto folder = benchFolder();
    auto engine = std::make_unique<RecorderEngine>();
    FakeAudioDevice device (48000.0, blockSize, numTracks);
    engine->audioDeviceAboutToStart (&device);
    engine->loadProject (ProjectDef::makeDefault (numTracks));
    EngineFeeder feeder (*engine, numTracks, blockSize, [] (int c, juce::int64 f)
                         { return (float) ((f * 31 + c) % 2001 - 1000) / 1000.0f; });
    int take = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto description = engine->beginCapture ({ folder, "Bench" + juce::String (++take) });
        feeder.feed (samplesPerTrack);
        engine->endCapture();
        state.ResumeTiming();

        {
            // The thread drains everything: the rings hold whole chunks only,
            // and what is left goes in the final pass.
            DiskWriter writer (std::move (description));
            writer.startThread (juce::Thread::Priority::highest);
            writer.stopThread (60000);
        }

        syncThenClear (state, folder);
    }

    state.SetBytesProcessed (state.iterations() * bytesPerRun);
    folder.deleteRecursively();
}

void plainBufferedWrites (benchmark::State& state)
{
    const auto folder = benchFolder();
    std::vector<char> chunk ((size_t) DiskWriter::chunkSamples * RecordingFormat::bytesPerSample);
    juce::Random (1).fillBitsRandomly (chunk.data(), chunk.size());
    int take = 0;

    for (auto _ : state)
    {
        ++take;

        for (int t = 0; t < numTracks; ++t)
        {
            const auto path = folder.getChildFile ("plain" + juce::String (take) + "_" + juce::String (t)).getFullPathName();
            FILE* file = std::fopen (path.toRawUTF8(), "wb");
            std::setvbuf (file, nullptr, _IOFBF, 65536);

            for (juce::int64 left = (juce::int64) samplesPerTrack * RecordingFormat::bytesPerSample; left > 0; left -= (juce::int64) chunk.size())
                std::fwrite (chunk.data(), 1, (size_t) juce::jmin (left, (juce::int64) chunk.size()), file);

            std::fclose (file);
        }

        syncThenClear (state, folder);
    }

    state.SetBytesProcessed (state.iterations() * bytesPerRun);
    folder.deleteRecursively();
}
} // namespace

// The disk's own speed varies from run to run: compare medians of several runs.
BENCHMARK (diskWriterDrain)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (6)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (plainBufferedWrites)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (6)->Repetitions (5)->ReportAggregatesOnly (true);

int main (int argc, char** argv)
{
    return runWithComparisons (argc, argv, { { "diskWriterDrain", "plainBufferedWrites", "disk writer throughput, 32 files", true, 0.8 } });
}
