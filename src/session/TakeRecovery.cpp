// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeRecovery.h"
#include "StatusText.h"
#include "engine/wav/WavRecovery.h"

namespace
{
// Either text anywhere in the file counts: the one written() logs, or the line recoverFolder
// appends below. The whole log is read.
bool isClosedLog (const juce::File& log)
{
    const auto text = log.loadFileAsString();
    return text.contains (TakeRecovery::writtenText) || text.contains (TakeRecovery::recoveredText);
}

// Stem "T12" matches "T12_3.wav" and "T12.log" but not "T123.wav"; an empty stem matches nothing,
// so an empty runningStem leaves every log in.
bool belongsTo (const juce::String& fileName, const juce::String& stem)
{
    return stem.isNotEmpty() && (fileName.startsWith (stem + "_") || fileName.startsWith (stem + "."));
}

// The take a file belongs to: the longest log stem that names it, or its own name.
juce::String takeOf (const juce::File& file, const juce::StringArray& logStems)
{
    // The longest stem wins: with stems "T1" and "T1_b", the file "T1_b_2.wav" goes to "T1_b".
    juce::String best;

    for (const auto& stem : logStems)
        if (belongsTo (file.getFileName(), stem) && stem.length() > best.length())
            best = stem;

    return best.isNotEmpty() ? best : file.getFileNameWithoutExtension();
}

// Finds the take's entry or appends one; the reference returned is valid only until the next
// append.
TakeRecovery::Take& entryFor (std::vector<TakeRecovery::Take>& takes, const juce::String& name)
{
    for (auto& take : takes)
        if (take.name == name)
            return take;

    return takes.emplace_back (TakeRecovery::Take { name });
}
} // namespace

TakeRecovery::Findings TakeRecovery::recoverFolder (const juce::File& folder, const juce::String& runningStem)
{
    Findings findings;
    auto& takes = findings.recovered;
    juce::StringArray logStems;
    juce::Array<juce::File> openLogs;

    for (const auto& log : folder.findChildFiles (juce::File::findFiles, false, "*.log"))
    {
        if (belongsTo (log.getFileName(), runningStem))
            continue;

        logStems.add (log.getFileNameWithoutExtension());

        if (! isClosedLog (log))
            openLogs.add (log);
    }

    // A take with any file written to lately is being written: all of it waits.
    const auto wavs = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    const auto liveSince = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (liveSeconds);
    // The running take counts as live even before any of its files was written.
    juce::StringArray liveTakes { runningStem };
    juce::Time lastWrite;

    for (const auto& file : wavs)
    {
        if (const auto written = file.getLastModificationTime(); written > liveSince)
        {
            liveTakes.add (takeOf (file, logStems));
            lastWrite = juce::jmax (lastWrite, written);
        }
    }

    juce::StringArray mendable;

    for (const auto& log : openLogs)
    {
        const auto stem = log.getFileNameWithoutExtension();
        lastWrite = juce::jmax (lastWrite, log.getLastModificationTime());

        // A take waits when any of its wave files, or its log itself, was written to within
        // liveSeconds; only the others are mended.
        if (liveTakes.contains (stem) || log.getLastModificationTime() > liveSince)
            findings.waiting.add (stem);
        else
            mendable.add (stem);
    }

    findings.quietAt = lastWrite + juce::RelativeTime::seconds (liveSeconds);

    for (const auto& wav : wavs)
    {
        const auto take = takeOf (wav, logStems);

        if (! mendable.contains (take))
            continue;

        // A file counts only when mending changed it: samples added or chunks now counted.
        if (const auto result = WavRecovery::recover (wav); result.samplesAdded > 0 || result.chunksCounted)
        {
            auto& entry = entryFor (takes, take);
            entry.files += 1;
            // The largest gain of any file, not a sum; 48000 samples at 48000 Hz give 1.0 s, and a
            // rate below 1 is divided as 1.
            entry.secondsAdded = juce::jmax (entry.secondsAdded, (double) result.samplesAdded / juce::jmax (1.0, result.sampleRate));
        }
    }

    // The log's line makes it closed: a second look finds nothing.
    for (const auto& log : openLogs)
    {
        if (! mendable.contains (log.getFileNameWithoutExtension()))
            continue;

        // A mendable take with no file changed still gets an entry with 0 files, so its log is
        // closed too.
        const auto& take = entryFor (takes, log.getFileNameWithoutExtension());
        // JUCE's FileOutputStream writes at the end of an existing file, so the line is appended
        // after the log's text.
        juce::FileOutputStream out (log);

        if (out.openedOk())
        {
            out << StatusText::formatClockTime (juce::Time::getCurrentTime()) << "  " << recoveredText
                << " the take was not closed; " << take.files << " files brought up to their last complete sample, "
                << juce::String (take.secondsAdded, 3) << " s added\n";
            out.flush();
        }
    }

    return findings;
}

juce::String TakeRecovery::describe (const Take& take)
{
    return "Recovered take " + take.name + ": " + juce::String (take.files) + (take.files == 1 ? " file, " : " files, ")
           + juce::String (take.secondsAdded, 1) + " s added";
}
