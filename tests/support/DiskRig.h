// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EngineFeeder.h"
#include "FakeAudioDevice.h"
#include "TestFiles.h"
#include "engine/DiskWriter.h"
#include "engine/RecorderEngine.h"

/** A project of these tracks, for the disk tests. */
inline ProjectDef projectWith (std::vector<TrackDef> tracks, juce::String name = "Gig", juce::String frameRate = "25")
{
    ProjectDef project;
    project.name = std::move (name);
    project.frameRate = std::move (frameRate);
    project.tracks = std::move (tracks);
    return project;
}

/** An engine on a fake device, ready to record into a temp folder. */
struct DiskRig
{
    DiskRig (double rate, int blockSize, int numChannels, const ProjectDef& project)
        : device (rate, blockSize, numChannels), feeder (engine, numChannels, blockSize)
    {
        engine.audioDeviceAboutToStart (&device);
        engine.loadProject (project);
        settings.folder = temp.get();
        settings.sessionName = project.name;
    }

    void start() { engine.startRecording (settings); }

    /** A whole take of `frames` frames (rounded up to whole blocks), written. */
    void record (juce::int64 frames)
    {
        start();
        feeder.feed (frames);
        engine.stopRecording();
        engine.waitUntilFinished();
    }

    // The signal of `channel` from frame `first` on, `count` samples.
    static std::vector<int> expected (int channel, juce::int64 first, juce::int64 count)
    {
        std::vector<int> v;

        for (juce::int64 f = first; f < first + count; ++f)
            v.push_back (TestSignal::value24 (channel, f));

        return v;
    }

    void waitUntilDrained (int slots)
    {
        for (int tries = 0; tries < 5000; ++tries)
        {
            bool drained = true;

            for (int i = 0; i < slots; ++i)
                drained = drained && engine.ringFillRatio (i) * TrackRingBuffer::maxFill < DiskWriter::chunkSamples;

            if (drained)
                return;

            juce::Thread::sleep (1);
        }
    }

    TempFolder temp;
    RecorderEngine engine;
    FakeAudioDevice device;
    EngineFeeder feeder;
    TakeSettings settings;
};
