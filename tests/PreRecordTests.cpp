// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RecordingFormat.h"
#include "support/DiskRig.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
constexpr int rate = 1000;
constexpr int block = 100;

/** The file of a track in the rig's one take. */
WavContents fileOf (const DiskRig& rig, const juce::String& track)
{
    const auto files = rig.temp.get().findChildFiles (juce::File::findFiles, false, "*_" + track + ".wav");
    return files.size() == 1 ? readWav (files[0]) : WavContents {};
}
} // namespace

// Tracks A and B are armed at REC, C only later: A and B begin with the same
// frame before REC, and C's file lines up with them by its time reference.
TEST (PreRecord, ATakeBeginsWithWhatCameBeforeRecAsFarAsTheDeviceRan)
{
    struct Case
    {
        int choice;
        int secondsBeforeRec;
        int heldSeconds;
    };

    for (const auto& c : { Case { 5, 7, 5 }, Case { 10, 3, 3 }, Case { 0, 3, 0 }, Case { 2, 2, 2 } })
    {
        SCOPED_TRACE (juce::String (c.choice) + " s chosen, REC after " + juce::String (c.secondsBeforeRec) + " s");
        DiskRig rig (rate, block, 3, projectWith ({ { "A", 0, true }, { "B", 2, true }, { "C", 1, false } }));
        rig.engine.setPreRecordSeconds (c.choice);
        EXPECT_EQ (rig.engine.preRecordBytes(), (size_t) c.choice * rate * RecorderEngine::maxTracks * sizeof (float));

        rig.feeder.feed (c.secondsBeforeRec * rate);
        rig.start();
        const juce::int64 held = c.heldSeconds * rate;
        const juce::int64 first = c.secondsBeforeRec * rate - held;
        EXPECT_EQ (rig.engine.samplesCaptured(), held);

        // The waveform lanes show the take from its first sample, so that its
        // markers sit on the audio they mark.
        const auto& wave = *rig.engine.getWaveformBuffer (0);
        const auto columns = juce::jmin ((held + 511) / 512, (juce::int64) c.secondsBeforeRec * rate / 512);
        EXPECT_EQ ((juce::int64) (wave.writeCount.load() - wave.takeStart.load()), columns);

        rig.feeder.feed (600);
        rig.engine.setArmed (2, true);
        rig.feeder.feed (400);
        rig.engine.stopRecording();
        rig.engine.waitUntilFinished();

        // The pre-record's bytes count among the take's.
        EXPECT_EQ (rig.engine.figuresOf (DestinationRole::output).bytesWritten, (2 * (held + 1000) + 400) * RecordingFormat::bytesPerSample);

        for (const auto& [track, channel] : { std::pair { "A", 0 }, std::pair { "B", 2 } })
        {
            const auto wav = fileOf (rig, track);
            EXPECT_EQ (wav.metadata["bwav time reference"], "0") << track;
            EXPECT_EQ (wav.samples, DiskRig::expected (channel, first, held + 1000)) << track;
        }

        const auto late = fileOf (rig, "C");
        EXPECT_EQ (late.metadata["bwav time reference"], juce::String (held + 600));
        EXPECT_EQ (late.samples, DiskRig::expected (1, first + held + 600, 400));
    }
}

// The history is what came without a break: not across a device restart,
// and not what the last take recorded already.
TEST (PreRecord, TheHistoryBeginsAnewWhenTheDeviceStartsAndAfterATake)
{
    DiskRig rig (rate, block, 1, projectWith ({ { "A", 0, true } }));
    rig.engine.setPreRecordSeconds (5);
    rig.feeder.feed (3 * rate);
    rig.engine.audioDeviceStopped();
    rig.engine.audioDeviceAboutToStart (&rig.device);
    rig.feeder.feed (2 * rate);

    rig.start();
    EXPECT_EQ (rig.engine.samplesCaptured(), 2 * rate);
    rig.feeder.feed (1000);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    rig.feeder.feed (rate);
    rig.start();
    EXPECT_EQ (rig.engine.samplesCaptured(), rate);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    // Nothing came since: neither after a take nor after a device restart
    // may a take begin with what an earlier one had.
    rig.start();
    EXPECT_EQ (rig.engine.samplesCaptured(), 0);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    rig.feeder.feed (rate);
    rig.engine.audioDeviceStopped();
    rig.engine.audioDeviceAboutToStart (&rig.device);
    rig.start();
    EXPECT_EQ (rig.engine.samplesCaptured(), 0);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();

    // A mirror still writing the last take holds its pre-record: the next
    // take gathers its own in a fresh one.
    rig.feeder.feed (rate);
    rig.start();
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();
    const auto heldByAMirror = rig.engine.getTake().history;
    heldByAMirror->hold();
    rig.engine.renewHeldPreRecord();
    rig.feeder.feed (rate / 2);
    rig.start();
    EXPECT_EQ (rig.engine.samplesCaptured(), rate / 2);
    rig.engine.stopRecording();
    rig.engine.waitUntilFinished();
    heldByAMirror->release();

    // Off gives the memory back.
    rig.engine.setPreRecordSeconds (10);
    EXPECT_EQ (rig.engine.getPreRecordSeconds(), 10);
    rig.engine.setPreRecordSeconds (0);
    EXPECT_EQ (rig.engine.preRecordBytes(), 0u);
}
