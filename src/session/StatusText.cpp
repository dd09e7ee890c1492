// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusText.h"

#include <algorithm>
#include <optional>

namespace StatusText
{
// Each field truncates: 3723456 ms gives "01:02:03.456"; hours are not wrapped at 24.
juce::String formatMilliseconds (juce::int64 ms)
{
    return juce::String (ms / 3600000).paddedLeft ('0', 2)
           + ":" + juce::String (ms / 60000 % 60).paddedLeft ('0', 2)
           + ":" + juce::String (ms / 1000 % 60).paddedLeft ('0', 2)
           + "." + juce::String (ms % 1000).paddedLeft ('0', 3);
}

// Every field truncates; milliseconds in 64 bits so that very long takes stay defined.
void formatTime (double seconds, juce::String& out)
{
    out = formatMilliseconds ((juce::int64) (seconds * 1000.0));
}

juce::String formatSamples (juce::int64 samples, double rate)
{
    // A rate below 1 counts as 1 so the division stays defined; 96000 samples at 48000 give
    // "00:00:02.000".
    return formatMilliseconds (samples * 1000 / juce::jmax ((juce::int64) 1, (juce::int64) rate));
}

juce::String formatClockTime (const juce::Time& time, bool withDate)
{
    // The format ends at the seconds' dot; milliseconds are appended padded to three digits, so 7
    // ms reads ".007".
    return time.formatted (withDate ? "%Y-%m-%d %H:%M:%S." : "%H:%M:%S.") + juce::String (time.getMilliseconds()).paddedLeft ('0', 3);
}

juce::String formatBytes (juce::int64 bytes)
{
    // Whole units, truncated: 500000 bytes give "488 KB", 1048576 give "1 MB".
    return bytes >= 1048576 ? juce::String (bytes / 1048576) + " MB" : juce::String (bytes / 1024) + " KB";
}

juce::String formatRemainingTime (double seconds)
{
    // A negative time gives an empty string.
    if (seconds < 0.0)
        return {};

    const auto minutes = (juce::int64) (seconds / 60.0);

    // "0m" would hide how close the end is.
    if (minutes < 1)
        return juce::String ((juce::int64) seconds) + "s";

    // 3725 seconds are 62 minutes, shown as "1h 2m"; seconds are dropped once a full minute
    // remains.
    if (minutes >= 60)
        return juce::String (minutes / 60) + "h " + juce::String (minutes % 60) + "m";

    return juce::String (minutes) + "m";
}

juce::String roomText (juce::int64 freeBytes, juce::int64 bytesPerSecond)
{
    if (freeBytes < 1)
        return {};

    // With an unknown rate only the free space is shown, in gigabytes to one decimal.
    if (bytesPerSecond >= 1)
        return formatRemainingTime ((double) freeBytes / (double) bytesPerSecond) + " left";

    return juce::String ((double) freeBytes / 1073741824.0, 1) + " GB free";
}

namespace
{
    // The disk rows need a known data rate and a known free space.
    std::optional<std::pair<juce::String, juce::Colour>> diskRow (juce::int64 freeBytes, juce::int64 bytesPerSecond)
    {
        if (bytesPerSecond < 1 || freeBytes < 1)
            return {};

        const double remaining = (double) freeBytes / (double) bytesPerSecond;

        // remaining is the seconds of recording the free space holds; the red threshold is tested
        // first, so a time below both reads LOW DISK.
        if (remaining < lowDiskSeconds)
            return std::pair { "LOW DISK " + formatRemainingTime (remaining), red };

        if (remaining < diskWarningSeconds)
            return std::pair { "DISK " + formatRemainingTime (remaining), amber };

        return {};
    }

    // "3, 17, 97", or "3, 17, 97, 98 +5" past namedTracksMost.
    juce::String trackList (const juce::Array<int>& numbers)
    {
        juce::StringArray named;

        // Only the first namedTracksMost numbers are named; the count of the rest follows after "
        // +".
        for (int i = 0; i < juce::jmin (numbers.size(), namedTracksMost); ++i)
            named.add (juce::String (numbers[i]));

        const auto rest = numbers.size() - named.size();
        return named.joinIntoString (", ") + (rest > 0 ? " +" + juce::String (rest) : juce::String());
    }
} // namespace

std::vector<std::pair<juce::String, juce::Colour>> safetyConditions (const SafetyInputs& in)
{
    std::vector<std::pair<juce::String, juce::Colour>> held;
    const auto add = [&held] (bool holds, const juce::String& text, juce::Colour colour)
    {
        if (holds)
            held.emplace_back (text, colour);
    };

    // List order follows the add calls and summaryOf shows the first, so the red checks come
    // first, then the amber ones, the disk row, and the grey notes last; a resumed write error
    // sits among the reds in amber.
    add (in.deviceLost, "DEVICE LOST", red);
    // A missing output drive is not raised while recording.
    add (in.outputDriveMissing.isNotEmpty() && ! in.recording, "OUTPUT DRIVE MISSING", red);
    add (in.audioMissing, "NO AUDIO", red);
    // Write errors show in amber instead of red once writing has resumed.
    add (in.writeErrors >= 1, "DISK ERR " + juce::String (in.writeErrors) + (in.writingAgain ? ", WRITING AGAIN" : ""), in.writingAgain ? amber : red);
    add (in.diskStalled, "DISK STALLED", red);
    add (in.droppedSamples >= 1, "DROPS " + juce::String (in.droppedSamples), red);
    add (! in.noInputTracks.isEmpty(), "NO INPUT " + trackList (in.noInputTracks), red);
    add (! in.overTracks.isEmpty(), "OVER " + trackList (in.overTracks), red);
    // finishingSeconds and preRecordSeconds below 0 mean their row is absent.
    add (in.finishingSeconds >= 0.0, "FINISHING " + juce::String (in.finishingSeconds, 1) + " s", amber);

    // Silence put in place weighs more than xruns, which the device may mend.
    const auto interrupted = "INTERRUPTED " + juce::String (in.interruptions);
    add (in.interruptions >= 1 && ! in.interruptionsLostNothing, interrupted, amber);
    add (in.xRuns >= 1, "XRUNS " + juce::String (in.xRuns), amber);
    add (in.noLtc, "NO LTC", amber);
    add (in.ltcRateMismatch.isNotEmpty(), in.ltcRateMismatch, amber);
    // maxRingFill is a fraction: 0.874 reads "BUFFER 87%".
    add (in.maxRingFill >= bufferWarningFill, "BUFFER " + juce::String ((int) std::lround (in.maxRingFill * 100.0f)) + "%", amber);

    if (const auto disk = diskRow (in.freeBytes, in.bytesPerSecond))
        held.push_back (*disk);

    add (in.preRecordSeconds >= 0.0, "PRE-RECORD TO DISK " + juce::String (in.preRecordSeconds, 1) + " s", grey);
    // An interruption that lost nothing gets the same text, but grey and near the end of the list.
    add (in.interruptions >= 1 && in.interruptionsLostNothing, interrupted, grey);
    // The segment number shows only while recording, from the second segment on, and only when
    // both rate and free space are known.
    add (in.recording && in.segmentIndex >= 2 && in.bytesPerSecond >= 1 && in.freeBytes >= 1, "SEG " + juce::String (in.segmentIndex), grey);
    return held;
}

std::pair<juce::String, juce::Colour> summaryOf (const std::vector<std::pair<juce::String, juce::Colour>>& conditions)
{
    // An empty list reads "OK" in grey.
    return conditions.empty() ? std::pair { juce::String ("OK"), grey } : conditions.front();
}

namespace
{
    // The mirror's most urgent state alone, "OK" in grey when all is well.
    std::pair<juce::String, juce::Colour> mirrorStateFor (const MirrorInputs& in)
    {
        // The first check that holds decides; write errors are red only while writing has not
        // resumed, otherwise amber and only after the buffer and finishing checks.
        if (! in.answering)
            return { "NOT ANSWERING", red };

        if (in.leftOutBecause.isNotEmpty())
            return { "NOT IN THIS TAKE: " + in.leftOutBecause, red };

        if (in.driveMissing)
            return { "DRIVE MISSING", red };

        if (in.writeErrors >= 1 && ! in.writingAgain)
            return { "ERR " + juce::String (in.writeErrors), red };

        if (in.droppedSamples >= 1)
            return { "DROPS " + juce::String (in.droppedSamples), red };

        if (in.maxRingFill >= bufferWarningFill)
            return { "BUFFER " + juce::String ((int) std::lround (in.maxRingFill * 100.0f)) + "%", amber };

        if (in.finishingSeconds >= 0.0)
            return { "FINISHING LAST TAKE " + juce::String (in.finishingSeconds, 1) + " s", amber };

        if (in.writeErrors >= 1)
            return { "ERR " + juce::String (in.writeErrors) + ", WRITING AGAIN", amber };

        if (const auto disk = diskRow (in.freeBytes, in.bytesPerSecond))
            return *disk;

        return { "OK", grey };
    }

    int urgencyOf (juce::Colour colour)
    {
        // Red ranks 0, amber 1 and any other colour 2, lower being more urgent.
        return colour == red ? 0 : (colour == amber ? 1 : 2);
    }
} // namespace

std::pair<juce::String, juce::Colour> mirrorStatusFor (const MirrorInputs& in)
{
    // Without a mirror chosen the text is empty.
    if (! in.chosen)
        return { {}, grey };

    const auto [state, colour] = mirrorStateFor (in);
    auto text = "MIRROR " + state;

    // E.g. "MIRROR OK | 512 MB | 2h 5m left": bytes appear only during a take, room only when free
    // space is known.
    if (in.inTake)
        text << " | " << formatBytes (in.bytesWritten);

    if (const auto room = roomText (in.freeBytes, in.bytesPerSecond); room.isNotEmpty())
        text << " | " << room;

    return { text, colour };
}

void addMirrorCondition (std::vector<std::pair<juce::String, juce::Colour>>& conditions, const MirrorInputs& in)
{
    if (! in.chosen)
        return;

    const auto [state, colour] = mirrorStateFor (in);

    // A grey state, which here is only "OK", adds no condition.
    if (colour == grey)
        return;

    // The row goes before the first less urgent condition, so after those of equal urgency: [red,
    // amber, grey] with an amber mirror becomes [red, amber, MIRROR, grey].
    const auto place = std::find_if (conditions.begin(), conditions.end(), [&] (const auto& held)
                                     { return urgencyOf (held.second) > urgencyOf (colour); });
    conditions.insert (place, { "MIRROR " + state, colour });
}
} // namespace StatusText
