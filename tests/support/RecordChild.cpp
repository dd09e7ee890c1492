// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A recording that runs until it is killed:  molvane_record_child FOLDER TRACKS
// Plays the test signal into an engine in real time (48 kHz, 512-frame blocks)
// and prints "recording" once the take has started.
#include "EngineFeeder.h"
#include "FakeAudioDevice.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    const int numTracks = juce::String (argv[2]).getIntValue();

    RecorderEngine engine;
    FakeAudioDevice device (48000.0, 512, numTracks);
    engine.audioDeviceAboutToStart (&device);

    auto project = ProjectDef::makeDefault (numTracks);
    project.name = "Killed";
    engine.loadProject (project);
    engine.startRecording ({ juce::File (juce::String (argv[1])), project.name });

    std::printf ("recording\n");
    std::fflush (stdout);

    EngineFeeder feeder (engine, numTracks, 512);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (;;)
    {
        const auto due = (juce::int64) ((juce::Time::getMillisecondCounterHiRes() - start) * 48.0);

        if (feeder.framesFed() < due)
            feeder.feed (512);
        else
            juce::Thread::sleep (2);
    }
}
