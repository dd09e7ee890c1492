// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A long take from the JACK server:
//   molvane_soak_recorder FEEDER SECONDS TRACKS FOLDER [MIRROR PRE-RECORD-SECONDS]
// Records TRACKS tracks (channel i on track i) for SECONDS seconds, into MIRROR
// too and beginning with the pre-record when given, prints the process's CPU
// use and resident memory while recording, then checks every file against the
// test signal (and the mirror's against the output's, byte for byte). Exits 0
// only with no dropped sample, no write error and every file exact.
#include "JackRig.h"
#include "support/MessageLoop.h"
#include "support/TakeCheck.h"

#include <cstdio>
#include <sys/resource.h>

namespace
{
// The process's resident memory now, in MB.
double residentMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf ("VmRSS:", false, false).trim().getLargeIntValue() / 1024.0;
}

// The same bytes in each file of both folders.
bool sameFiles (const juce::File& a, const juce::File& b)
{
    int compared = 0;

    for (const auto& file : a.findChildFiles (juce::File::findFiles, false))
    {
        juce::FileInputStream x (file), y (b.getChildFile (file.getFileName()));
        std::vector<char> bx (1 << 20), by (1 << 20);

        if (! x.openedOk() || ! y.openedOk() || x.getTotalLength() != y.getTotalLength())
            return false;

        for (int n; (n = x.read (bx.data(), (int) bx.size())) > 0;)
            if (y.read (by.data(), n) != n || memcmp (bx.data(), by.data(), (size_t) n) != 0)
                return false;

        ++compared;
    }

    return compared > 0 && compared == b.findChildFiles (juce::File::findFiles, false).size();
}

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
    if (argc != 5 && argc != 7)
    {
        std::fprintf (stderr, "usage: %s FEEDER SECONDS TRACKS FOLDER [MIRROR PRE-RECORD-SECONDS]\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const int seconds = juce::String (argv[2]).getIntValue();
    const int tracks = juce::String (argv[3]).getIntValue();
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[4])));
    const auto mirror = argc == 7 ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[5])) : juce::File();
    const int preRecord = argc == 7 ? juce::String (argv[6]).getIntValue() : 0;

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

    // The pre-record fills with the signal before REC.
    engine.setPreRecordSeconds (preRecord);
    engine.prepareMirror (mirror != juce::File());
    pump (preRecord * 1000 + (preRecord > 0 ? 3000 : 0));

    std::printf ("recording %d tracks at %.0f Hz for %d s into %s%s, pre-record %d s (%.0f MB)\n", tracks, engine.getSampleRate(), seconds, folder.getFullPathName().toRawUTF8(), mirror != juce::File() ? (" and " + mirror.getFullPathName()).toRawUTF8() : "", preRecord, (double) engine.preRecordBytes() / 1e6);
    const auto cpuBefore = cpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    TakeSettings settings { folder, project.name };
    settings.mirrorFolder = mirror;
    engine.startRecording (settings);
    float highestFill = 0.0f;
    double resident = 0.0;

    // Count recorded time, not wall time: a loaded dummy server runs slower than real time.
    for (int s = 0; engine.getRecordingSeconds() < seconds && engine.isRecording(); ++s)
    {
        pump (1000);
        highestFill = juce::jmax (highestFill, engine.figuresOf (DestinationRole::output).maxRingFill);
        resident = juce::jmax (resident, residentMegabytes());

        if ((s + 1) % 10 == 0)
            std::printf ("  %4d s  %8.1f MB written  ring fill %.1f%%  dropped %lld  errors %d\n", s + 1, (double) engine.figuresOf (DestinationRole::output).bytesWritten / 1e6, 100.0 * engine.figuresOf (DestinationRole::output).maxRingFill, (long long) engine.figuresOf (DestinationRole::output).droppedSamples, engine.figuresOf (DestinationRole::output).writeErrors);

        std::fflush (stdout);
    }

    const bool stillRecording = engine.isRecording();
    const auto errors = engine.figuresOf (DestinationRole::output).writeErrors + engine.figuresOf (DestinationRole::mirror).writeErrors;
    engine.stopRecording();
    engine.waitUntilFinished();
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    const auto cpu = cpuSeconds() - cpuBefore;
    const auto dropped = engine.figuresOf (DestinationRole::output).droppedSamples + engine.figuresOf (DestinationRole::mirror).droppedSamples;

    std::printf ("recorded %.2f s; highest ring fill %.1f%%; dropped samples %lld; write errors %d\n",
                 engine.getRecordingSeconds(),
                 100.0 * highestFill,
                 (long long) dropped,
                 errors);
    std::printf ("recorder process CPU: %.1f s in %.1f s = %.1f%% of one core; resident memory at most %.0f MB\n", cpu, wall, 100.0 * cpu / wall, resident);

    juce::String problem;
    const auto length = checkTake (folder, tracks, problem);

    if (length < 0)
        std::printf ("%s\n", problem.toRawUTF8());
    else
        std::printf ("files verified: %d of %d, %lld samples each\n", tracks, tracks, (long long) length);

    bool mirrorOk = true;

    if (mirror != juce::File())
    {
        juce::String mirrorProblem;
        const auto mirrorLength = checkTake (mirror, tracks, mirrorProblem);
        mirrorOk = mirrorLength == length && sameFiles (folder, mirror);
        std::printf ("mirror: %s\n", mirrorOk ? "every file exact and identical to the output's" : (mirrorProblem.isNotEmpty() ? mirrorProblem.toRawUTF8() : "files differ"));
    }

    const bool ok = stillRecording && dropped == 0 && errors == 0 && length > 0 && mirrorOk;
    std::printf ("%s\n", ok ? "SOAK PASSED" : "SOAK FAILED");
    return ok ? 0 : 1;
}
