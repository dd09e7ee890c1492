// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeJournal.h"
#include "StatusText.h"
#include "TakeRecovery.h"

// Only a reference to the engine is kept, so the engine must outlive the journal; every figure in
// the log is read from the engine at the moment of a call.
TakeJournal::TakeJournal (const RecorderEngine& e) : engine (e) {}

TakeJournal::~TakeJournal() = default;

// Resets every "seen" counter for the new take, so a journal used again reports only this take's
// events; dropsSeen and overs are sized to the take's tracks and indexed in the same order as
// take.tracks.
void TakeJournal::begin (const juce::String& deviceDescription, const juce::Array<juce::File>& takeFolders, const juce::String& startedBy)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A log that cannot be made is left out: the take's files report the disk's trouble themselves.
    const auto& take = engine.getTake();
    // When there are several folders, takeFolders[1] is the mirror, as the head line below names
    // it; one copy of the log goes to each folder.
    file.create (takeFolders, take.takeStem + ".log");

    dropsSeen.assign (take.tracks.size(), 0);
    overs.assign (take.tracks.size(), {});
    errorsSeen = 0;
    partSeen = 1;
    xRunsSeen = 0;
    mirrorErrorsSeen = 0;
    mirrorDropsSeen = 0;
    audioMissingSeen = false;
    outputFailingSeen = 0;
    mirrorFailingSeen = 0;
    // A take without pre-record counts as told already, so poll never writes the "pre-record
    // written" line for it.
    preRecordTold = take.preRecordSamples == 0;
    // poll subtracts this from the counter at that time to say how long after REC the pre-record
    // reached the disk.
    begunAtMs = juce::Time::getMillisecondCounterHiRes();

    writeLine ("Molvane take " + take.takeStem);
    writeLine ("started " + StatusText::formatClockTime (take.started) + " by " + startedBy);

    if (take.preRecordSamples > 0)
        writeLine ("pre-record: " + juce::String (take.preRecordSamples) + " samples before REC");

    if (takeFolders.size() > 1)
        writeLine ("mirror: " + takeFolders[1].getFullPathName());

    writeLine ("device: " + deviceDescription + ", " + juce::String (take.sampleRate) + " Hz");
    // A splitMinutes below 1 means no splitting: 0 gives "split: off", 15 gives "split: 15
    // minutes".
    writeLine ("split: " + (take.splitMinutes >= 1 ? juce::String (take.splitMinutes) + " minutes" : juce::String ("off")));
    writeLine ("tracks:");

    // Track numbers are slot + 1. An unarmed track names no file; an armed one names its first
    // part's file (part 1), after a note when its input is not active.
    for (const auto& track : take.tracks)
        writeLine ("  " + juce::String (track.slot + 1) + " \"" + engine.getTrackName (track.slot) + "\""
                   + (! track.armedAtStart ? " not armed (a file when it is)"
                                           : (engine.hasInput (track.slot) ? "" : " (its input is not active: silence)")
                                                 + juce::String (" -> ") + take.fileNameOf (track, 1)));
}

// Compares each figure with the value stored at the last poll, writes a line only when it rose (or
// when the audio flag changed), then stores the new value; calling it often costs no lines while
// nothing changes. Nothing is written while the log is not open.
void TakeJournal::poll (bool audioMissing, int xRuns)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! file.isOpen())
        return;

    // Both edges are logged: false to true as "no audio arriving", true to false as "audio
    // arriving again".
    if (audioMissing != audioMissingSeen)
        note (audioMissing ? "no audio arriving" : "audio arriving again");

    audioMissingSeen = audioMissing;

    const auto& take = engine.getTake();

    for (size_t i = 0; i < take.tracks.size() && i < dropsSeen.size(); ++i)
    {
        const auto slot = take.tracks[i].slot;

        if (const auto drops = engine.droppedSamples (slot); drops > dropsSeen[i])
        {
            // Example: dropsSeen 100 and the engine at 250 give "150 samples dropped ... (250 in
            // the take)".
            note ("track " + juce::String (slot + 1) + ": " + juce::String (drops - dropsSeen[i]) + " samples dropped, silence in their place ("
                  + juce::String (drops) + " in the take)");
            dropsSeen[i] = drops;
        }
    }

    noteOvers();
    const auto output = engine.figuresOf (DestinationRole::output);
    const auto mirror = engine.figuresOf (DestinationRole::mirror);

    if (const auto errors = output.writeErrors; errors > errorsSeen)
    {
        // Unlike drops, errors are logged as the take's running total, not as the rise.
        note ("write errors: " + juce::String (errors) + " in the take");
        errorsSeen = errors;
    }

    noteFailing ("output folder", output.tracksFailing, outputFailingSeen);
    noteFailing ("mirror", mirror.tracksFailing, mirrorFailingSeen);

    // partSeen starts at 1 in begin, so only the move into part 2 and later ones writes a line.
    if (const auto part = output.segmentIndex; part > partSeen)
    {
        note ("part " + juce::String (part) + " begins");
        partSeen = part;
    }

    if (const auto errors = mirror.writeErrors; errors > mirrorErrorsSeen)
    {
        note ("mirror write errors: " + juce::String (errors) + " in the take (the output folder's files go on)");
        mirrorErrorsSeen = errors;
    }

    if (const auto drops = mirror.droppedSamples; drops > mirrorDropsSeen)
    {
        note ("mirror behind: " + juce::String (drops - mirrorDropsSeen) + " samples dropped from its files, silence in their place ("
              + juce::String (drops) + " in the take)");
        mirrorDropsSeen = drops;
    }

    // The disk writes the pre-record with what it has left over from the take.
    if (! preRecordTold && output.inTake && output.preRecordWaiting == 0)
    {
        // Elapsed time with one decimal: REC at counter 1000 ms and a poll at 4350 ms give "3.4 s
        // after REC". preRecordTold keeps it to a single line.
        note ("pre-record written, " + juce::String ((juce::Time::getMillisecondCounterHiRes() - begunAtMs) / 1000.0, 1) + " s after REC");
        preRecordTold = true;
    }

    if (xRuns > xRunsSeen)
    {
        // xRuns comes from the caller, not from the engine; the same rule holds, a line only on a
        // rise.
        note ("device xruns: " + juce::String (xRuns) + " in the take");
        xRunsSeen = xRuns;
    }
}

// A track's first over, with where it is in the take; the counts come at the end.
void TakeJournal::noteOvers()
{
    // Per track, `seen` follows the engine's over count and `total` adds up every rise, so the
    // take's count survives the engine clearing its own: seen 5, engine cleared and now at 2, then
    // seen becomes 0 and total grows by 2.
    const auto& take = engine.getTake();

    for (size_t i = 0; i < take.tracks.size() && i < overs.size(); ++i)
    {
        const auto slot = take.tracks[i].slot;
        const auto now = engine.oversOf (slot);
        auto& track = overs[i];

        if (now < track.seen)
            track.seen = 0; // cleared since

        // Only a track's first over in the take gets a line with its take time, since total is
        // still 0; later overs only add to total, which written() reports.
        if (now > track.seen && track.total == 0)
        {
            juce::String at;
            StatusText::formatTime (engine.getRecordingSeconds(), at);
            note ("track " + juce::String (slot + 1) + " \"" + engine.getTrackName (slot) + "\": over (its input at digital full scale) at " + at + " of the take");
        }

        track.total += now - track.seen;
        track.seen = now;
    }
}

// Which folder failed and when it took the audio again, in every copy of the log.
void TakeJournal::noteFailing (const juce::String& destination, int failing, int& seen)
{
    // Logs only the moves between zero and some failing tracks: 0 to 2 writes "failing", 3 to 0
    // writes "writing again", 2 to 3 writes nothing. `seen` is updated by reference, so output and
    // mirror each keep their own state.
    if (failing > 0 && seen == 0)
        note (destination + " failing: " + juce::String (failing) + " of the tracks cannot write; their audio waits in memory until the disk takes it again");
    else if (failing == 0 && seen > 0)
        note (destination + " writing again");

    seen = failing;
}

void TakeJournal::noteContinuations (const juce::String& destination, const DestinationFigures& figures)
{
    if (! figures.continuationFiles.isEmpty())
        note (destination + ": tracks went on after failed writes in " + figures.continuationFiles.joinIntoString (", "));
}

void TakeJournal::note (const juce::String& text)
{
    writeLine (StatusText::formatClockTime (juce::Time::getCurrentTime()) + "  " + text);
}

void TakeJournal::stopped (const juce::String& stoppedBy)
{
    note ("stopped after " + juce::String (engine.samplesCaptured()) + " samples ("
          + juce::String (engine.getRecordingSeconds(), 3) + " s) by " + stoppedBy);
}

// The line that starts with TakeRecovery::writtenText marks the log as closed; TakeRecovery mends
// only takes whose log lacks it (or its own recovered line).
void TakeJournal::written()
{
    const auto summary = [] (const DestinationFigures& figures)
    {
        return juce::String (figures.bytesWritten) + " bytes of audio, " + juce::String (figures.writeErrors) + " write errors, "
               + juce::String (figures.droppedSamples) + " samples dropped";
    };

    const auto output = engine.figuresOf (DestinationRole::output);
    note (juce::String (TakeRecovery::writtenText) + ": " + summary (output));
    juce::StringArray counted;

    // overs is indexed like take.tracks, so overs[i] belongs to the track at tracks[i].slot.
    for (size_t i = 0; i < overs.size(); ++i)
        if (overs[i].total > 0)
            counted.add ("track " + juce::String (engine.getTake().tracks[i].slot + 1) + ": " + juce::String (overs[i].total));

    if (! counted.isEmpty())
        note ("overs: " + counted.joinIntoString (", "));
    noteContinuations ("output folder", output);

    // While the mirror still writes, its totals are not final, so only the seconds still to go are
    // logged.
    if (engine.hasMirror() && engine.isMirrorWriting())
    {
        note ("mirror still writing: " + juce::String (engine.mirrorSecondsToFinish(), 1) + " s of audio to go, in the background; the next take may start");
    }
    else if (engine.hasMirror())
    {
        const auto mirror = engine.figuresOf (DestinationRole::mirror);
        note ("mirror written: " + summary (mirror));
        noteContinuations ("mirror", mirror);
    }

    // Marks every copy as ended; each copy's thread still writes what is pending before it stops.
    file.finish();
}

void TakeJournal::writeLine (const juce::String& text)
{
    // addText only queues the text for each folder's thread; the write and the sync happen there.
    file.addText (text + "\n");
}
