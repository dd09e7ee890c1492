// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskWriter.h"
#include "RingSet.h"

#include <memory>

/** Which folder a destination writes: the output folder, or its mirror. */
enum class DestinationRole
{
    output,
    mirror
};

/** What a destination has written of the running or last take: all zero (part
    1) before its first take. */
struct DestinationFigures
{
    bool inTake = false; // the running or last take is written here
    juce::int64 bytesWritten = 0;
    int writeErrors = 0;
    juce::int64 droppedSamples = 0; // whole blocks its rings had no room for, silence in their place
    float maxRingFill = 0.0f; // of the fullest ring of the take's tracks, 0..1
    int segmentIndex = 1; // the part being written
    int preRecordWaiting = 0; // pre-record samples the track furthest behind has still to write
    int tracksFailing = 0; // whose last write or open failed: their audio waits in their rings
    int filesClosed = 0; // the take's files closed so far, each with audio in it
    juce::File folder; // where the take is written
    juce::StringArray continuationFiles; // once all is written: the files tracks went on in after a failure
};

/** One folder a take is written to: its own rings, which the audio callback
    fills, and the disk thread of its running or last take, which drains them
    into its files. The output folder and the mirror are two of these, so that
    one falling behind drops blocks (silence in their place, counted) in its
    own files only and never holds back the other.

    Threads: the rings' producer side on the audio thread (see RingSet);
    everything else on the message thread, while the disk thread is the
    rings' only consumer.
*/
class Destination final
{
public:
    Destination() = default;

    /** The audio callback's side of the rings. */
    RingSet& rings() noexcept { return ringSet; }
    const RingSet& rings() const noexcept { return ringSet; }

    /** Starts writing `take` into `folder` from these rings, on a new disk
        thread. The last take's thread must be finished. */
    void startWriting (TakeDescription take, const juce::File& folder);

    /** After the capture has ended: the thread writes what the rings hold and
        closes the files. */
    void finishWriting();

    /** From finishWriting until the last file is closed. */
    bool isWriting() const;

    /** Samples the track furthest behind still has waiting. */
    int samplesWaiting() const;

    /** Blocks until the files are written, without a time limit. */
    void waitUntilWritten();

    /** The running or last take was written here (its figures count). */
    bool hasTake() const noexcept { return writer != nullptr; }

    /** Lets the last take go: its figures are all zero afterwards. */
    void forgetLastTake();

    /** Of `take`, the running or last one: its tracks' drops and ring fill
        (also while a capture is drained by someone else) and what the disk
        thread wrote. */
    DestinationFigures figures (const TakeDescription& take) const;

private:
    RingSet ringSet;
    std::unique_ptr<DiskWriter> writer; // the running or last take's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Destination)
};
