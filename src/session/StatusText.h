// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/** The recorder's readouts as text, on the screen and the phone page: take time, bytes, disk time left and
    the safety status with its colour. Pure; any thread. */
namespace StatusText
{
/** The status colours: quiet, warning, alarm. */
inline const juce::Colour grey { 0xff888888 }, amber { 0xffffaa33 }, red { 0xffff4444 };

/** Disk time left below which the status turns red, and amber. */
constexpr double lowDiskSeconds = 1800.0;
constexpr double diskWarningSeconds = 7200.0;

/** A ring fill (0..1) from which the status shows the buffer. */
constexpr float bufferWarningFill = 0.8f;

/** "HH:MM:SS.mmm", every field truncated; hours grow past two digits. */
void formatTime (double seconds, juce::String& out);
juce::String formatMilliseconds (juce::int64 milliseconds);

/** A wall-clock time as the take's log and markers sheet write it:
    "YYYY-MM-DD HH:MM:SS.mmm", or "HH:MM:SS.mmm" without the date. */
juce::String formatClockTime (const juce::Time& time, bool withDate = true);

/** The same for a take position, `samples` at `rate`, in exact integer steps. */
juce::String formatSamples (juce::int64 samples, double rate);

/** Whole MB from 1 MiB on, else whole KB. */
juce::String formatBytes (juce::int64 bytes);

/** "Xh Ym" from an hour on, "Ym" from a minute on, else whole seconds ("28s");
    empty for a negative time. */
juce::String formatRemainingTime (double seconds);

/** A destination's room: "5h 12m left" at the take's data rate, "812.4 GB
    free" while nothing is armed; empty while its free space is unknown. */
juce::String roomText (juce::int64 freeBytes, juce::int64 bytesPerSecond);

/** What the safety status reads from the engine and the disk in one tick. */
struct SafetyInputs
{
    juce::int64 droppedSamples = 0;
    int writeErrors = 0;
    float maxRingFill = 0.0f;
    juce::int64 freeBytes = 0;
    juce::int64 bytesPerSecond = 0;
    bool recording = false;
    int segmentIndex = 1;
    double finishingSeconds = -1.0; // audio still to be written after a stop; negative when all is written
    juce::Array<int> noInputTracks {}; // numbers (from 1) of armed tracks whose input the device does not deliver
    bool audioMissing = false; // a take runs but no audio arrives
    int xRuns = 0; // the device's over- and underruns in the take
    bool deviceLost = false; // a take runs but its device stopped
    int interruptions = 0; // times the device stopped during the take
    bool diskStalled = false; // a take runs but the disk has taken nothing for a while
    double preRecordSeconds = -1.0; // a take runs and its pre-record is not all on the disk yet: seconds of it to go
    juce::Array<int> overTracks {}; // track numbers (from 1) whose input went over, in order
    bool writingAgain = false; // write errors were counted, and every track writes again
    bool interruptionsLostNothing = false; // the device came back each time before a block was missed
    juce::String outputDriveMissing {}; // the output folder's drive is not there: where it was mounted
    bool noLtc = false; // the project's timecode is LTC and none is heard
    juce::String ltcRateMismatch {}; // "LTC 25 FPS, PROJECT 29.97": the LTC heard runs at another rate than the project's
};

/** The most track numbers a condition names before "+n" stands for the rest. */
constexpr int namedTracksMost = 4;

/** Every condition that holds, each as its text and colour (red, amber, grey
    for its severity), the most urgent first: the device lost, no audio
    arriving, write errors (amber with "WRITING AGAIN" once every track
    writes again), a stalled disk, drops, armed tracks without input and
    tracks that went over (each naming them: "OVER 3, 17, 97", the rest as
    "+n"), the disk still writing an ended take, interruptions that put
    silence in, xruns, NO LTC and an LTC rate other than the project's,
    buffer, disk time left, the pre-record still on its
    way to the disk, interruptions that lost nothing (information only),
    then the split part while recording. */
std::vector<std::pair<juce::String, juce::Colour>> safetyConditions (const SafetyInputs& inputs);

/** The one-line summary: the first of the conditions, else "OK". */
std::pair<juce::String, juce::Colour> summaryOf (const std::vector<std::pair<juce::String, juce::Colour>>& conditions);

/** What the mirror's status reads in one tick. */
struct MirrorInputs
{
    bool chosen = false; // a mirror folder is set
    bool inTake = false; // the running or last take has a mirror
    juce::String leftOutBecause; // a take runs without it, for this reason
    double finishingSeconds = -1.0; // writing an ended take in the background: audio to go
    bool answering = true; // its file system answers
    bool exists = true; // the folder is there (else it is made at REC)
    bool driveMissing = false; // the drive it was on is not there
    juce::int64 bytesWritten = 0;
    int writeErrors = 0;
    bool writingAgain = false; // write errors were counted, and every track writes again
    juce::int64 droppedSamples = 0; // the mirror fell a whole ring behind
    float maxRingFill = 0.0f;
    juce::int64 freeBytes = 0;
    juce::int64 bytesPerSecond = 0;
};

/** "MIRROR " and its most urgent state (left out of the take, write errors,
    drops, buffer, an ended take still being written, disk time left, else OK), then the bytes of the take and the time left on its volume;
    empty without a mirror. */
std::pair<juce::String, juce::Colour> mirrorStatusFor (const MirrorInputs& inputs);

/** `conditions` with the mirror's state ("MIRROR LOW DISK 9m") when it is
    not OK, after every condition at least as urgent (red, amber, grey). */
void addMirrorCondition (std::vector<std::pair<juce::String, juce::Colour>>& conditions, const MirrorInputs& inputs);
} // namespace StatusText
