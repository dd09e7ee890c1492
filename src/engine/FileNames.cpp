// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include <unistd.h>

namespace FileNames
{
juce::String makeSafe (const juce::String& name)
{
    // Each character of the first string maps by position to the one under it, here always "_":
    // "a/b c" becomes "a_b_c".
    return name.replaceCharacters (" /\\:*?\"<>|", "__________");
}

juce::String partSuffix (int part, bool splitting)
{
    // paddedLeft only pads up to three digits and never cuts: part 7 gives "_part007", part 1234
    // gives "_part1234".
    return splitting ? "_part" + juce::String (part).paddedLeft ('0', 3) : juce::String();
}

juce::String chooseTakeStem (const juce::Array<juce::File>& folders, const juce::String& safeSession, const juce::String& timestamp)
{
    const auto base = safeSession + "_" + timestamp;

    // Names are compared as they are: a wildcard pattern would be split at any
    // "," or ";" in the session name and match nothing.
    juce::StringArray existing;

    // Files and directories alike, not recursing, so a folder left by an earlier take also blocks
    // its stem.
    for (const auto& folder : folders)
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            existing.add (entry.getFile().getFileName());

    const auto isTaken = [&existing] (const juce::String& stem)
    {
        // The following "_" or "." keeps a longer stem from blocking a shorter one. With base
        // "S_T", an existing "S_T-2_part001_Bass.wav" starts with "S_T-" and leaves "S_T" free.
        for (const auto& name : existing)
            if (name.startsWith (stem + "_") || name.startsWith (stem + "."))
                return true;

        return false;
    };

    if (! isTaken (base))
        return base;

    // The existing names are a finite list, so some number is always free and the loop returns.
    for (int n = 2;; ++n)
        if (const auto candidate = base + "-" + juce::String (n); ! isTaken (candidate))
            return candidate;
}

TakeNames nameTake (const juce::Array<juce::File>& folders, const juce::String& session, const juce::String& timestamp, const juce::StringArray& trackNames, const juce::Array<bool>& used)
{
    // Around the names: "_" + timestamp + "-NNN", the part suffix, "_", the
    // continuation's suffix, ".wav".
    const int fixedBytes = 1 + (int) timestamp.getNumBytesAsUTF8() + 4 + partSuffixBytes + 1 + continuationSuffixBytes + 4;
    // The session name is cut so that at least this much stays for a track name. With a 15-byte
    // timestamp, fixedBytes is 1+15+4+9+1+4+4 = 38. In a folder limited to 143 bytes, the session
    // is then fitted to 143-38-32 = 73 bytes.
    constexpr int leastTrackBytes = 32;

    TakeNames names;
    names.maxBytes = maxNameBytesIn (folders);
    names.stem = chooseTakeStem (folders, fitTo (makeSafe (session), names.maxBytes - fixedBytes - leastTrackBytes), timestamp);

    juce::StringArray safeNames;

    for (const auto& name : trackNames)
        safeNames.add (makeSafe (name));

    // This is measured on the chosen stem, which may have gained "-N". A stem of 80 bytes under a
    // 255 limit leaves 255-80-9-1-4-4 = 157 bytes per track name.
    const int trackBytes = names.maxBytes - (int) names.stem.getNumBytesAsUTF8() - partSuffixBytes - 1 - continuationSuffixBytes - 4;
    names.tracks = trackFileNames (safeNames, used, trackBytes);
    return names;
}

juce::String continuationOf (const juce::String& fileName, int n, int maxBytes)
{
    const auto suffix = "-" + juce::String (n) + ".wav";
    const auto name = fileName.upToLastOccurrenceOf (".wav", false, false);
    return fitTo (name, maxBytes - (int) suffix.getNumBytesAsUTF8()) + suffix;
}

int maxNameBytesIn (const juce::Array<juce::File>& folders)
{
    // A folder where pathconf fails or answers 0 or less is ignored, and its limit stays at 255.
    long most = maxFileNameBytes;

    for (const auto& folder : folders)
        if (const auto limit = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX); limit > 0)
            most = juce::jmin (most, limit);

    return (int) most;
}

juce::String fitTo (const juce::String& name, int maxBytes)
{
    auto fitted = name;

    // Whole characters are dropped from the end, so a multi-byte UTF-8 character is never split. A
    // maxBytes of 0 or less gives an empty name.
    while (fitted.isNotEmpty() && (int) fitted.getNumBytesAsUTF8() > maxBytes)
        fitted = fitted.dropLastCharacters (1);

    return fitted;
}

juce::StringArray trackFileNames (const juce::StringArray& safeNames, const juce::Array<bool>& used, int maxBytes)
{
    // A name cut short may meet another, and telling them apart adds a suffix:
    // cut further until every one fits.
    for (int limit = maxBytes;; limit -= uniqueSuffixBytes)
    {
        juce::StringArray fitted;

        for (const auto& name : safeNames)
            fitted.add ((int) name.getNumBytesAsUTF8() > maxBytes ? fitTo (name, limit) : name);

        const auto unique = makeUnique (fitted, used);
        bool allFit = true;

        for (const auto& name : unique)
            allFit = allFit && (int) name.getNumBytesAsUTF8() <= maxBytes;

        // Once the limit can go no lower, the last pass's names are returned as they are.
        if (allFit || limit <= uniqueSuffixBytes)
            return unique;
    }
}

juce::StringArray makeUnique (const juce::StringArray& names, const juce::Array<bool>& used)
{
    juce::StringArray result (names);
    juce::StringArray taken;

    // Names compare without case. If all three of "Gtr", "gtr" and "Gtr" are used, they become
    // "Gtr", "gtr_2" and "Gtr_3". If "Gtr_3" were already taken, the third would become "Gtr_3_2".
    const auto claim = [&] (int i)
    {
        auto name = names[i];

        if (taken.contains (name, true))
        {
            const auto base = name + "_" + juce::String (i + 1);
            name = base;

            for (int n = 2; taken.contains (name, true); ++n)
                name = base + "_" + juce::String (n);
        }

        taken.add (name);
        result.set (i, name);
    };

    // The used names first, so that a track that may join later never changes them.
    for (int i = 0; i < names.size(); ++i)
        if (used[i])
            claim (i);

    for (int i = 0; i < names.size(); ++i)
        if (! used[i])
            claim (i);

    return result;
}
} // namespace FileNames
