// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A recording in a process of its own:  molvane_record_child FOLDER TRACKS [SECONDS]
// Plays the test signal into an engine in real time (512-frame blocks, at
// MOLVANE_RECORD_RATE or 48 kHz) and prints "recording" once the take has
// started; with MOLVANE_RECORD_MIRROR set, into that folder too. With
// MOLVANE_RECORD_PRE_SECONDS, a pre-record of that many seconds, fed at full
// speed before REC, begins the take. The feeding waits while a ring is full,
// unless MOLVANE_RECORD_AS_A_DEVICE is set: then, as a device would, it goes
// on and the engine drops. Without SECONDS it runs
// until it is killed. With SECONDS it stops after that much audio, starts
// another take (into the subfolders "second") as soon as the engine lets it,
// stops that at once, waits for the disk and prints what happened:
//   stopped <samples recorded per track>, at most <samples> waiting, <samples> dropped
//   second start: after <milliseconds from the stop>, with | without the mirror
//   finished after <milliseconds from the stop>
#include "EngineFeeder.h"
#include "FakeAudioDevice.h"

#include <cstdio>

namespace
{
// Feeds `frames` frames in real time (for ever when negative); returns the
// most samples a ring of the output folder held meanwhile.
int feedInRealTime (const RecorderEngine& engine, EngineFeeder& feeder, juce::int64 frames, double rate)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto first = feeder.framesFed();
    const bool asADevice = juce::SystemStats::getEnvironmentVariable ("MOLVANE_RECORD_AS_A_DEVICE", {}).isNotEmpty();
    float mostFill = 0.0f;

    while (frames < 0 || feeder.framesFed() - first < frames)
    {
        const auto due = (juce::int64) ((juce::Time::getMillisecondCounterHiRes() - start) * rate / 1000.0);

        if (feeder.framesFed() - first < due)
            feeder.feed (512, asADevice);
        else
            juce::Thread::sleep (2);

        mostFill = juce::jmax (mostFill, engine.figuresOf (DestinationRole::output).maxRingFill);
    }

    return juce::roundToInt (mostFill * TrackRingBuffer::maxFill);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    const int numTracks = juce::String (argv[2]).getIntValue();
    const juce::File folder { juce::String (argv[1]) };
    const auto rate = juce::SystemStats::getEnvironmentVariable ("MOLVANE_RECORD_RATE", "48000").getIntValue();
    const auto preRecordSeconds = juce::SystemStats::getEnvironmentVariable ("MOLVANE_RECORD_PRE_SECONDS", "0").getIntValue();

    RecorderEngine engine;
    FakeAudioDevice device ((double) rate, 512, numTracks);
    engine.audioDeviceAboutToStart (&device);
    engine.setPreRecordSeconds (preRecordSeconds);

    auto project = ProjectDef::makeDefault (numTracks);
    project.name = "Killed";
    engine.loadProject (project);
    EngineFeeder feeder (engine, numTracks, 512);
    feeder.feed ((juce::int64) preRecordSeconds * rate);

    TakeSettings settings { folder, project.name };
    settings.mirrorFolder = juce::File (juce::SystemStats::getEnvironmentVariable ("MOLVANE_RECORD_MIRROR", {}));
    engine.startRecording (settings);

    std::printf ("recording\n");
    std::fflush (stdout);

    const auto mostWaiting = feedInRealTime (engine, feeder, argc == 4 ? juce::String (argv[3]).getIntValue() * rate : -1, rate);

    engine.stopRecording();
    const auto stopped = juce::Time::getMillisecondCounterHiRes();
    std::printf ("stopped %lld, at most %d waiting, %lld dropped\n", (long long) juce::roundToInt (engine.getRecordingSeconds() * rate), mostWaiting, (long long) engine.figuresOf (DestinationRole::output).droppedSamples);

    TakeSettings second { folder.getChildFile ("second"), "Second" };
    second.mirrorFolder = settings.mirrorFolder == juce::File() ? juce::File() : settings.mirrorFolder.getChildFile ("second");

    for (engine.startRecording (second); ! engine.isRecording(); engine.startRecording (second))
        juce::Thread::sleep (5);

    std::printf ("second start: after %d ms, %s the mirror\n", juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - stopped), engine.hasMirror() ? "with" : "without");
    std::fflush (stdout);
    engine.stopRecording();

    engine.waitUntilFinished();
    std::printf ("finished after %d ms\n", juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - stopped));
    return 0;
}
