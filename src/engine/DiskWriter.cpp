// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskWriter.h"
#include "RecordingFormat.h"

DiskWriter::DiskWriter (TakeDescription description)
    : juce::Thread ("DiskWriter"),
      take (std::move (description)),
      chunk ((size_t) chunkSamples * RecordingFormat::bytesPerSample)
{
    // The pre-record stays as it is until this take has written it.
    if (take.history != nullptr)
        take.history->hold();

    for (const auto& track : take.tracks)
        tracks.push_back (std::make_unique<TrackFileWriter> (take, track, counters, chunk, syncer));
}

// A forced end would lose what is still in the rings, and the forced unwind of
// a thread aborts the program: wait however long the disk needs.
DiskWriter::~DiskWriter()
{
    stopThread (-1);
}

int DiskWriter::samplesWaiting() const noexcept
{
    int most = 0;

    for (size_t i = 0; i < tracks.size(); ++i)
        most = juce::jmax (most, take.tracks[i].ring->getFill() + tracks[i]->historyWaiting());

    return most;
}

juce::StringArray DiskWriter::continuationFiles() const
{
    return isThreadRunning() ? juce::StringArray() : counters.continuations;
}

int DiskWriter::historyWaiting() const noexcept
{
    int most = 0;

    for (const auto& track : tracks)
        most = juce::jmax (most, track->historyWaiting());

    return most;
}

bool DiskWriter::aRingHasAChunk() const noexcept
{
    for (const auto& track : take.tracks)
        if (track.ring->getFill() >= chunkSamples)
            return true;

    return false;
}

// One piece of each track's pre-record in turn, going on where the last
// pass stopped so that every track's pre-record moves alike, until a ring
// has a chunk to write again; true while some is left.
bool DiskWriter::writeHistoryWhileRingsWait()
{
    const auto passEnd = juce::Time::getMillisecondCounter() + (juce::uint32) historyPassMs;

    for (size_t idle = 0; idle < tracks.size(); historyTurn = (historyTurn + 1) % tracks.size())
    {
        if (aRingHasAChunk() || threadShouldExit() || (juce::int32) (juce::Time::getMillisecondCounter() - passEnd) >= 0)
            return historyWaiting() > 0;

        idle = tracks[historyTurn]->writeHistoryPiece() ? 0 : idle + 1;
    }

    return false;
}

//==============================================================================
void DiskWriter::run()
{
    for (auto& track : tracks)
        track->start();

    auto lastHeaderRefresh = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        drainAll (false);

        // Keep every header current, so that a killed process still leaves valid
        // files holding all but the last moments (the page cache survives the
        // process); the syncer forces them to the disk less often, so that a
        // power cut does too.
        if (const auto now = juce::Time::getMillisecondCounter(); now - lastHeaderRefresh >= (juce::uint32) headerRefreshMs)
        {
            for (auto& track : tracks)
                track->refreshHeader (now);

            lastHeaderRefresh = now;
        }

        // While pre-record is left the thread only yields: the disk has
        // rings' work or the pre-record's at every pass.
        wait (writeHistoryWhileRingsWait() ? 1 : passIntervalMs); // a stop request wakes it at once
    }

    // The capture has ended and its last block has landed in the rings.
    for (int i = 0; i < 4; ++i)
        drainAll (false);

    drainAll (true);

    for (auto i = tracks.size(); i > 0; --i)
        tracks[i - 1]->finishTake();

    syncer.finishAll();

    if (take.history != nullptr)
        take.history->release();
}

void DiskWriter::drainAll (bool final)
{
    const auto now = juce::Time::getMillisecondCounter();

    for (auto& track : tracks)
        track->drain (final, now);
}
