// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A recording in a process of its own:  molvane_record_child FOLDER TRACKS [SECONDS]
// Plays the test signal into an engine in real time (48 kHz, 512-frame blocks)
// and prints "recording" once the take has started; with MOLVANE_RECORD_MIRROR
// set, into that folder too. Without SECONDS it runs
// until it is killed. With SECONDS it stops after that much audio, starts
// another take (into the subfolders "second") as soon as the engine lets it,
// stops that at once, waits for the disk and prints what happened:
//   stopped <samples recorded per track>, at most <samples> waiting
//   second start: after <milliseconds from the stop>, with | without the mirror
//   finished after <milliseconds from the stop>
#include "EngineFeeder.h"
#include "FakeAudioDevice.h"

#include <cstdio>

namespace
{
// Feeds in real time until `frames` frames are in (or for ever when negative);
// returns the most samples a ring of the output folder held meanwhile.
int feedInRealTime (const RecorderEngine& engine, EngineFeeder& feeder, juce::int64 frames)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    float mostFill = 0.0f;

    while (frames < 0 || feeder.framesFed() < frames)
    {
        const auto due = (juce::int64) ((juce::Time::getMillisecondCounterHiRes() - start) * 48.0);

        if (feeder.framesFed() < due)
            feeder.feed (512);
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

    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 512, numTracks);
    engine.audioDeviceAboutToStart (&device);

    auto project = ProjectDef::makeDefault (numTracks);
    project.name = "Killed";
    engine.loadProject (project);
    TakeSettings settings { folder, project.name };
    settings.mirrorFolder = juce::File (juce::SystemStats::getEnvironmentVariable ("MOLVANE_RECORD_MIRROR", {}));
    engine.startRecording (settings);

    std::printf ("recording\n");
    std::fflush (stdout);

    EngineFeeder feeder (engine, numTracks, 512);
    const auto mostWaiting = feedInRealTime (engine, feeder, argc == 4 ? juce::String (argv[3]).getIntValue() * 48000 : -1);

    engine.stopRecording();
    const auto stopped = juce::Time::getMillisecondCounterHiRes();
    std::printf ("stopped %lld, at most %d waiting\n", (long long) juce::roundToInt (engine.getRecordingSeconds() * 48000.0), mostWaiting);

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
