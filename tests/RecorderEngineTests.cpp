// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RecorderEngine.h"
#include "support/DiskRig.h"
#include "support/EngineFeeder.h"
#include "support/FakeAudioDevice.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
// One block of `n` frames on every channel, all with the same value.
void feedConstant (RecorderEngine& engine, int numChannels, int n, float value)
{
    juce::AudioBuffer<float> block (numChannels, juce::jmax (1, n));
    block.clear();

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), value, n);

    engine.audioDeviceIOCallbackWithContext (block.getArrayOfReadPointers(), numChannels, nullptr, 0, n, {});
}

// A folder that can never be created: its parent is a file.
juce::File impossibleFolder (const TempFolder& temp)
{
    const auto blocker = temp.get().getChildFile ("blocker");
    blocker.replaceWithText ("x");
    return blocker.getChildFile ("out");
}
} // namespace

TEST (RecorderEngine, MetersFollowTheBallisticsOfTheDevicesRateAndBlockSize)
{
    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 512, 2);
    engine.audioDeviceAboutToStart (&device);
    engine.loadProject (projectWith ({ { "A", 0, false }, { "B", 1, false } }));

    const float vuCoeff = std::exp (512.0f / (48000.0f * -0.3f)); // 0.96507
    const float ppmDecay = std::pow (10.0f, -20.0f / (48000.0f * 30.0f)); // 0.99996802
    EXPECT_NEAR (vuCoeff, 0.96507f, 1e-5f);
    EXPECT_NEAR (ppmDecay, 0.99996802f, 1e-7f);

    feedConstant (engine, 2, 512, -0.5f);
    EXPECT_FLOAT_EQ (engine.getPPMLevel (0), 0.5f);
    EXPECT_NEAR (engine.getVULevel (0), (1.0f - vuCoeff) * 0.5f, 1e-6f);

    const float vuAfterOne = engine.getVULevel (0);
    feedConstant (engine, 2, 512, 0.0f);
    EXPECT_NEAR (engine.getPPMLevel (0), 0.5f * std::pow (ppmDecay, 512.0f), 1e-6f);
    EXPECT_NEAR (engine.getVULevel (0), vuCoeff * vuAfterOne, 1e-7f);

    // A block of another size (a JACK graph's new quantum) steps the VU by its
    // own length; peaks attack at once; a zero-length block leaves the VU alone.
    const float vuBeforeShortBlock = engine.getVULevel (0);
    feedConstant (engine, 2, 64, 0.9f);
    const float shortCoeff = std::exp (64.0f / (48000.0f * -0.3f));
    EXPECT_NEAR (engine.getVULevel (0), shortCoeff * vuBeforeShortBlock + (1.0f - shortCoeff) * 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ (engine.getPPMLevel (1), 0.9f);
    const float vuBefore = engine.getVULevel (1);
    feedConstant (engine, 2, 0, 0.0f);
    EXPECT_EQ (engine.getVULevel (1), vuBefore);
    EXPECT_FALSE (std::isnan (engine.getVULevel (1)));

    // A device start resets the meters.
    engine.audioDeviceAboutToStart (&device);
    EXPECT_EQ (engine.getPPMLevel (0), 0.0f);
    EXPECT_EQ (engine.getVULevel (0), 0.0f);
}

TEST (RecorderEngine, WaveformColumnsSummariseEach512SamplesFromZero)
{
    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 256, 1);
    engine.audioDeviceAboutToStart (&device);
    engine.loadProject (projectWith ({ { "A", 0, false } }));

    // Column 0: a dip to -0.7 and a peak of 0.3; column 1: only positive samples;
    // column 2: only negative; then a partial column that is not published yet.
    EngineFeeder feeder (engine, 1, 256, [] (int, juce::int64 frame) -> float
                         {
                             if (frame < 512)
                                 return frame == 100 ? -0.7f : (frame == 300 ? 0.3f : 0.1f);
                             if (frame < 1024)
                                 return 0.2f;
                             return frame < 1536 ? -0.25f : 0.9f; });
    feeder.feed (1792);

    auto* wave = engine.getWaveformBuffer (0);
    ASSERT_NE (wave, nullptr);
    ASSERT_EQ (wave->writeCount.load(), 3u);
    EXPECT_EQ (wave->columns[0].min, -0.7f);
    EXPECT_EQ (wave->columns[0].max, 0.3f);
    EXPECT_EQ (wave->columns[1].min, 0.0f);
    EXPECT_EQ (wave->columns[1].max, 0.2f);
    EXPECT_EQ (wave->columns[2].min, -0.25f);
    EXPECT_EQ (wave->columns[2].max, 0.0f);
    EXPECT_EQ (wave->bucketCount, 256);

    // Column k lands at k mod 2048.
    EngineFeeder (engine, 1, 512, [] (int, juce::int64)
                  { return 0.5f; })
        .feed (2048 * 512);
    EXPECT_EQ (wave->writeCount.load(), 2051u);
    EXPECT_EQ (wave->columns[3].max, 0.9f); // the 0.9 run completed column 3
    EXPECT_EQ (wave->columns[2].max, 0.5f); // column 2050 replaced column 2
}

// An over is a run of 3 samples at or above -0.1 dBFS, either polarity, also
// across a block's end; a run counts once, and REC clears the count.
TEST (RecorderEngine, OversAreRunsAtDigitalFullScaleAndLatchUntilTheNextTake)
{
    constexpr float over = 0.9886f, under = 0.9772f; // -0.1 and -0.2 dBFS

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::int64, float>> samples; // frame and value; silence elsewhere
        int overs;
    };

    const std::vector<Case> cases {
        { "three at -0.1 dBFS", { { 100, over }, { 101, over }, { 102, over } }, 1 },
        { "two at full scale", { { 100, 1.0f }, { 101, 1.0f } }, 0 },
        { "a long run at -0.2 dBFS", { { 100, under }, { 101, under }, { 102, under }, { 103, under } }, 0 },
        { "negative full scale", { { 7, -1.0f }, { 8, -1.0f }, { 9, -1.0f } }, 1 },
        { "across a block's end", { { 254, 1.0f }, { 255, 1.0f }, { 256, 1.0f } }, 1 },
        { "two runs", { { 10, 1.0f }, { 11, 1.0f }, { 12, 1.0f }, { 400, over }, { 401, over }, { 402, -over } }, 2 },
        { "a broken run", { { 10, 1.0f }, { 11, 1.0f }, { 13, 1.0f }, { 14, 1.0f } }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecorderEngine engine;
        FakeAudioDevice device (48000.0, 256, 2);
        engine.audioDeviceAboutToStart (&device);
        engine.loadProject (projectWith ({ { "A", 0, true }, { "B", 1, true } }));
        EngineFeeder (engine, 2, 256, [&c] (int channel, juce::int64 frame)
                      {
                          for (const auto& [at, value] : c.samples)
                              if (channel == 0 && at == frame)
                                  return value;

                          return 0.0f; })
            .feed (512);
        EXPECT_EQ (engine.oversOf (0), c.overs);
        EXPECT_EQ (engine.oversOf (1), 0);
    }

    // A long run at full scale is one over; it stays until cleared or REC.
    TempFolder temp;
    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 256, 1);
    engine.audioDeviceAboutToStart (&device);
    engine.loadProject (projectWith ({ { "A", 0, true } }));
    feedConstant (engine, 1, 256, 1.0f);
    feedConstant (engine, 1, 256, 1.0f);
    feedConstant (engine, 1, 256, 0.1f);
    EXPECT_EQ (engine.oversOf (0), 1);
    engine.clearOvers (0);
    EXPECT_EQ (engine.oversOf (0), 0);
    feedConstant (engine, 1, 256, -1.0f);
    EXPECT_EQ (engine.oversOf (0), 1);
    engine.startRecording ({ temp.get(), "Overs" });
    EXPECT_EQ (engine.oversOf (0), 0);
    engine.stopRecording();
    engine.waitUntilFinished();
}

// Levels that no block has refreshed for a moment are the last ones heard (a
// device lost or stalled), not live.
TEST (RecorderEngine, LevelsAreLiveOnlyWhileBlocksArrive)
{
    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 256, 1);
    engine.audioDeviceAboutToStart (&device);
    engine.loadProject (projectWith ({ { "A", 0, true } }));
    EXPECT_FALSE (engine.areLevelsLive()); // nothing heard yet

    feedConstant (engine, 1, 256, 0.5f);
    EXPECT_TRUE (engine.areLevelsLive());
    juce::Thread::sleep ((int) RecorderEngine::liveLevelsMs + 100);
    EXPECT_FALSE (engine.areLevelsLive());
    EXPECT_GT (engine.getPPMLevel (0), 0.4f); // the last block's level stays, for what reads it knowingly

    feedConstant (engine, 1, 256, 0.5f);
    EXPECT_TRUE (engine.areLevelsLive());
}

// While the device is gone the files get silence for the time; the waveform
// lanes get as many gap columns, so that a marker dropped after the device
// came back stands over the audio it marks, as in the files.
TEST (RecorderEngine, TheTimeTheDeviceWasGoneStaysInTheWaveformAsGapColumns)
{
    DiskRig rig (48000.0, 512, 1, projectWith ({ { "A", 0, true } }));
    rig.start();
    rig.feeder.feed (48000);
    rig.engine.audioDeviceStopped();
    juce::Thread::sleep (600);
    rig.engine.audioDeviceAboutToStart (&rig.device);
    const auto silence = rig.engine.interruptionSilenceSamples();
    EXPECT_GE (silence, 24000);
    rig.feeder.feed (48000);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    const auto& wave = *rig.engine.getWaveformBuffer (0);
    const auto columns = (juce::int64) (wave.writeCount.load() - wave.takeStart.load());
    EXPECT_EQ (columns, rig.engine.samplesCaptured() / WaveformBuffer::samplesPerColumn);

    int gaps = 0;

    for (juce::uint32 c = wave.takeStart.load(); c < wave.writeCount.load(); ++c)
        gaps += wave.columns[c % WaveformBuffer::numColumns].isGap() ? 1 : 0;

    EXPECT_NEAR (gaps, silence / WaveformBuffer::samplesPerColumn, 1);

    // The first column after the gap is audio, at the take position where the
    // files have the audio after the silence.
    const auto afterGap = (48000 + silence) / WaveformBuffer::samplesPerColumn + 1;
    EXPECT_FALSE (wave.columns[(wave.takeStart.load() + (juce::uint32) afterGap) % WaveformBuffer::numColumns].isGap());
    EXPECT_TRUE (wave.columns[(wave.takeStart.load() + (juce::uint32) afterGap - 2) % WaveformBuffer::numColumns].isGap());
}

TEST (RecorderEngine, RingAcceptsABlockThatFitsExactlyAndDropsOneThatDoesNot)
{
    TempFolder temp;

    for (const int alreadyWaiting : { TrackRingBuffer::maxFill - 1000, TrackRingBuffer::maxFill - 999 })
    {
        SCOPED_TRACE (alreadyWaiting);
        RecorderEngine engine;
        FakeAudioDevice device (48000.0, 1000, 1);
        engine.audioDeviceAboutToStart (&device);
        engine.loadProject (projectWith ({ { "A", 0, true } }));
        engine.startRecording ({ impossibleFolder (temp), "Test" }); // no file, so nothing drains

        for (int left = alreadyWaiting; left > 0; left -= 4096)
            feedConstant (engine, 1, juce::jmin (4096, left), 0.1f);

        ASSERT_EQ (engine.droppedSamples (0), 0);
        feedConstant (engine, 1, 1000, 0.1f);

        if (alreadyWaiting == TrackRingBuffer::maxFill - 1000)
        {
            EXPECT_EQ (engine.droppedSamples (0), 0);
            EXPECT_FLOAT_EQ (engine.ringFillRatio (0), 1.0f);
        }
        else
        {
            EXPECT_EQ (engine.droppedSamples (0), 1000);
            EXPECT_EQ (engine.figuresOf (DestinationRole::output).droppedSamples, 1000);
        }

        EXPECT_EQ (engine.figuresOf (DestinationRole::output).maxRingFill, engine.ringFillRatio (0));
        engine.stopRecording();
        engine.waitUntilFinished();
    }
}

TEST (RecorderEngine, ProjectOf200TracksUsesTheFirst128Slots)
{
    RecorderEngine engine;
    auto project = ProjectDef::makeDefault (200);
    project.tracks[3].armed = false;
    engine.loadProject (project);

    EXPECT_EQ (engine.trackCount(), 128);
    EXPECT_EQ (engine.armedCount(), 127);
    EXPECT_EQ (engine.getTrackName (127), "Track 128");
    EXPECT_FALSE (engine.isArmed (3));
    EXPECT_TRUE (engine.isArmed (127));

    // A smaller project clears the slots it no longer uses.
    engine.loadProject (ProjectDef::makeDefault (2));
    EXPECT_EQ (engine.trackCount(), 2);
    EXPECT_FALSE (engine.isArmed (100));
    EXPECT_EQ (engine.getTrackName (100), "Ch 101");
}

TEST (RecorderEngine, WithoutAProjectTheDevicesInputsBecomeUnarmedChannels)
{
    RecorderEngine engine;
    FakeAudioDevice device (44100.0, 256, 8);
    engine.audioDeviceAboutToStart (&device);

    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.trackCount(), 8);
    EXPECT_EQ (engine.armedCount(), 0);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (engine.getTrackName (i), "Ch " + juce::String (i + 1));

    // Each slot listens to its own channel.
    juce::AudioBuffer<float> block (8, 256);
    for (int c = 0; c < 8; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.1f * (float) (c + 1), 256);
    engine.audioDeviceIOCallbackWithContext (block.getArrayOfReadPointers(), 8, nullptr, 0, 256, {});

    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (engine.getPPMLevel (i), 0.1f * (float) (i + 1));
}

TEST (RecorderEngine, ChannelsOutsideTheDeviceAreNotMeteredAndRecordSilence)
{
    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 512, 2);
    engine.audioDeviceAboutToStart (&device);
    engine.loadProject (projectWith ({ { "neg", -1, true }, { "high", 2, true }, { "ok", 1, true } }));

    feedConstant (engine, 2, 1024, 0.5f);

    for (int slot : { 0, 1 })
    {
        EXPECT_EQ (engine.getPPMLevel (slot), 0.0f);
        EXPECT_EQ (engine.getWaveformBuffer (slot)->writeCount.load(), 0u);
    }

    EXPECT_FLOAT_EQ (engine.getPPMLevel (2), 0.5f);
    EXPECT_EQ (engine.getWaveformBuffer (2)->writeCount.load(), 2u);
    EXPECT_EQ (engine.armedTracksWithoutInput(), 2);

    // In a take they keep their place in time with silence.
    TempFolder temp;
    engine.startRecording ({ temp.get(), "Test" });
    feedConstant (engine, 2, 1024, 0.5f);
    engine.stopRecording();
    engine.waitUntilFinished();

    for (const auto* name : { "neg", "high", "ok" })
    {
        const auto file = temp.get().findChildFiles (juce::File::findFiles, false, juce::String ("*_") + name + ".wav");
        ASSERT_EQ (file.size(), 1) << name;
        EXPECT_EQ (readWav (file[0]).samples, std::vector<int> (1024, juce::String (name) == "ok" ? 4194304 : 0)) << name;
    }
}

TEST (RecorderEngine, BadSlotIndicesGiveNeutralValues)
{
    RecorderEngine engine;
    engine.loadProject (ProjectDef::makeDefault (8));

    for (int slot : { -1, 128, 1000, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (slot);
        engine.setArmed (slot, true);
        EXPECT_FALSE (engine.isArmed (slot));
        EXPECT_EQ (engine.getTrackName (slot), "");
        EXPECT_EQ (engine.getPPMLevel (slot), 0.0f);
        EXPECT_EQ (engine.getVULevel (slot), 0.0f);
        EXPECT_EQ (engine.getWaveformBuffer (slot), nullptr);
        EXPECT_EQ (engine.droppedSamples (slot), 0);
        EXPECT_EQ (engine.ringFillRatio (slot), 0.0f);
    }

    EXPECT_EQ (engine.getTrackName (5), "Track 06");
    engine.loadProject (projectWith ({ {}, {}, {}, {}, {}, {} }));
    EXPECT_EQ (engine.getTrackName (5), "Ch 6");
    EXPECT_EQ (engine.armedCount(), 6);
}

TEST (RecorderEngine, StartAndStopAreIdempotentAndStopKeepsTheTakesFigures)
{
    TempFolder temp;
    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 480, 2);
    engine.audioDeviceAboutToStart (&device);
    engine.loadProject (projectWith ({ { "A", 0, true }, { "B", 1, true } }, ""));

    engine.startRecording ({ temp.get().getChildFile ("takes"), "Before" });
    ASSERT_TRUE (engine.isRecording());
    EXPECT_TRUE (temp.get().getChildFile ("takes").isDirectory());

    EngineFeeder (engine, 2, 480).feed (48000);
    engine.startRecording ({ temp.get(), "Other" }); // ignored: the take goes on
    EXPECT_TRUE (engine.beginCapture ({ temp.get(), "Other" }).tracks.empty()); // so is this
    EngineFeeder (engine, 2, 480).feed (24000);
    EXPECT_DOUBLE_EQ (engine.getRecordingSeconds(), 1.5);

    engine.stopRecording();

    engine.waitUntilFinished();
    engine.stopRecording();
    engine.waitUntilFinished();
    EXPECT_FALSE (engine.isRecording());
    EXPECT_FALSE (engine.isFinishing());
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).bytesWritten, 72000 * 2 * 3);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).segmentIndex, 1);
    EXPECT_EQ (engine.figuresOf (DestinationRole::output).writeErrors, 0);
    EXPECT_DOUBLE_EQ (engine.getRecordingSeconds(), 1.5);

    const auto files = temp.get().getChildFile ("takes").findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 2);

    for (const auto& f : files)
    {
        EXPECT_TRUE (f.getFileName().startsWith ("Before_"));
        EXPECT_EQ (readWav (f).samples.size(), 72000u);
    }

    // Blocks after the stop go nowhere.
    EngineFeeder (engine, 2, 480).feed (4800);
    EXPECT_DOUBLE_EQ (engine.getRecordingSeconds(), 1.5);
}
