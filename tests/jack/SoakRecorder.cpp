// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A long take from the JACK server:  molvane_soak_recorder FEEDER SECONDS TRACKS FOLDER
// Records TRACKS tracks (channel i on track i) for SECONDS seconds, prints the
// process's CPU use while recording, then checks every file against the test
// signal. Exits 0 only with no dropped sample, no write error and every file exact.
#include "JackRig.h"
#include "support/MessageLoop.h"
#include "support/TakeCheck.h"

#include <cstdio>
#include <sys/resource.h>

namespace
{
double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1e6
           + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec / 1e6;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: %s FEEDER SECONDS TRACKS FOLDER\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const int seconds = juce::String (argv[2]).getIntValue();
    const int tracks = juce::String (argv[3]).getIntValue();
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[4])));

    JackRig rig;

    if (const auto error = rig.open(); error.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    auto& engine = rig.engine;
    auto project = ProjectDef::makeDefault (tracks);
    project.name = "Soak";
    engine.loadProject (project);

    if (! rig.startFeeder (argv[1], tracks))
    {
        std::fprintf (stderr, "no signal from the feeder\n");
        return 1;
    }

    std::printf ("recording %d tracks at %.0f Hz for %d s into %s\n", tracks, engine.getSampleRate(), seconds, folder.getFullPathName().toRawUTF8());
    const auto cpuBefore = cpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    engine.startRecording ({ folder, project.name });
    float highestFill = 0.0f;

    // Count recorded time, not wall time: a loaded dummy server runs slower than real time.
    for (int s = 0; engine.getRecordingSeconds() < seconds && engine.isRecording(); ++s)
    {
        pump (1000);
        highestFill = juce::jmax (highestFill, engine.maxRingFillRatio());

        if ((s + 1) % 10 == 0)
            std::printf ("  %4d s  %8.1f MB written  ring fill %.1f%%  dropped %lld  errors %d\n", s + 1, (double) engine.bytesWritten() / 1e6, 100.0 * engine.maxRingFillRatio(), (long long) engine.totalDroppedSamples(), engine.diskWriteErrors());

        std::fflush (stdout);
    }

    const bool stillRecording = engine.isRecording();
    const auto errors = engine.diskWriteErrors();
    engine.stopRecording();
    engine.waitUntilFinished();
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    const auto cpu = cpuSeconds() - cpuBefore;
    const auto dropped = engine.totalDroppedSamples();

    std::printf ("recorded %.2f s; highest ring fill %.1f%%; dropped samples %lld; write errors %d\n",
                 engine.getRecordingSeconds(),
                 100.0 * highestFill,
                 (long long) dropped,
                 errors);
    std::printf ("recorder process CPU: %.1f s in %.1f s = %.1f%% of one core\n", cpu, wall, 100.0 * cpu / wall);

    juce::String problem;
    const auto length = checkTake (folder, tracks, problem);

    if (length < 0)
        std::printf ("%s\n", problem.toRawUTF8());
    else
        std::printf ("files verified: %d of %d, %lld samples each\n", tracks, tracks, (long long) length);

    const bool ok = stillRecording && dropped == 0 && errors == 0 && length > 0;
    std::printf ("%s\n", ok ? "SOAK PASSED" : "SOAK FAILED");
    return ok ? 0 : 1;
}
