// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Destination.h"

// Each track is pointed at its own slot's ring and gap queue in this destination's RingSet, so the
// new disk thread drains this folder's rings only. Assigning a new writer destroys the last one,
// whose destructor waits for its thread; that is why the assertion wants it finished first.
void Destination::startWriting (TakeDescription take, const juce::File& folder)
{
    jassert (! isWriting());
    take.folder = folder;

    for (auto& track : take.tracks)
    {
        track.ring = &ringSet.ring (track.slot);
        track.gaps = &ringSet.gaps (track.slot);
    }

    writer = std::make_unique<DiskWriter> (std::move (take));
    writer->startThread (juce::Thread::Priority::highest);
}

// Only asks the thread to stop and wakes it at once. It does not wait: the thread drains the rings
// and closes the files on its own, and isWriting stays true until it ends.
void Destination::finishWriting()
{
    if (writer != nullptr)
    {
        writer->signalThreadShouldExit();
        writer->notify();
    }
}

bool Destination::isWriting() const
{
    return writer != nullptr && writer->isThreadRunning();
}

int Destination::samplesWaiting() const
{
    return writer != nullptr ? writer->samplesWaiting() : 0;
}

void Destination::waitUntilWritten()
{
    if (writer != nullptr)
        writer->stopThread (-1);
}

// Resetting the writer runs its destructor, which waits for the thread if it is still running.
void Destination::forgetLastTake()
{
    writer.reset();
}

// Drops and ring fill are read from the rings, not the writer, so they count even with no writer
// here. Everything else keeps its default (inTake false, segmentIndex 1) while writer is null.
DestinationFigures Destination::figures (const TakeDescription& take) const
{
    DestinationFigures figures;

    for (const auto& track : take.tracks)
    {
        figures.droppedSamples += ringSet.dropped (track.slot);
        figures.maxRingFill = juce::jmax (figures.maxRingFill, ringSet.fillRatio (track.slot));
    }

    if (writer != nullptr)
    {
        figures.inTake = true;
        figures.bytesWritten = writer->getBytesWritten();
        figures.writeErrors = writer->getWriteErrors();
        figures.segmentIndex = writer->getSegmentIndex();
        figures.preRecordWaiting = writer->historyWaiting();
        figures.tracksFailing = writer->tracksFailing();
        figures.filesClosed = writer->filesKept();
        figures.folder = writer->folder();
        figures.continuationFiles = writer->continuationFiles();
    }

    return figures;
}
