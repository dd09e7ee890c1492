// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** How recording files are named. Pure functions but those that look at the
    folders (chooseTakeStem, maxNameBytesIn, nameTake); any thread. */
namespace FileNames
{
/** The name with each of  space / \ : * ? " < > |  replaced by an underscore,
        so that it can never leave the output folder or upset a file system. */
juce::String makeSafe (const juce::String& name);

/** "_part" + the number padded with zeros to at least 3 digits when splitting,
        else empty. */
juce::String partSuffix (int part, bool splitting);

/** "<session>_<timestamp>" or, when a file of that take already exists in the
        folders (the output and the mirror), "<session>_<timestamp>-2", "-3" ...:
        the first that no existing file
        name starts with (followed by "_" or "."). Every file of a take shares it. */
juce::String chooseTakeStem (const juce::Array<juce::File>& folders, const juce::String& safeSession, const juce::String& timestamp);

/** The longest file name the file systems we write to take, in bytes. */
constexpr int maxFileNameBytes = 255;

/** The longest name every one of these folders takes, in bytes: at most
    maxFileNameBytes, less where a file system says so (an encrypted home
    folder: 143). Looks at the folders' file systems. */
int maxNameBytesIn (const juce::Array<juce::File>& folders);

/** Room for "_part" and up to four digits. */
constexpr int partSuffixBytes = 9;

/** Room for the most that makeUnique appends ("_128_99"). */
constexpr int uniqueSuffixBytes = 8;

/** Room for what a track's file after a failed write gets ("-2" ... "-999"). */
constexpr int continuationSuffixBytes = 4;

/** `fileName` ("<name>.wav") with "-<n>" before ".wav", the name cut short
    where needed so that the whole fits in `maxBytes`: it still begins as
    `fileName` does, and sorts beside it. */
juce::String continuationOf (const juce::String& fileName, int n, int maxBytes);

/** A take's names: the stem every file starts with, and each track's part. */
struct TakeNames
{
    juce::String stem;
    juce::StringArray tracks;
    int maxBytes = maxFileNameBytes; // what a name in the take's folders may take
};

/** The names of a take of `session` starting at `timestamp` in `folder`, for
        tracks of the given names of which `used` ones get files: made safe, the
        stem from chooseTakeStem, the tracks' from makeUnique. Where a whole
        file name ("<stem>_partNNN_<track>.wav") would not fit in the folders'
        names (maxNameBytesIn), the session name and then the track names are cut
        short, the latter still distinct, leaving room for a continuation
        file's suffix. */
TakeNames nameTake (const juce::Array<juce::File>& folders, const juce::String& session, const juce::String& timestamp, const juce::StringArray& trackNames, const juce::Array<bool>& used);

/** The name cut at a character boundary to at most maxBytes bytes of UTF-8. */
juce::String fitTo (const juce::String& name, int maxBytes);

/** makeUnique's names, where any longer than maxBytes is first cut short so
        that every result fits in maxBytes and they still differ. */
juce::StringArray trackFileNames (const juce::StringArray& safeNames, const juce::Array<bool>& used, int maxBytes);

/** Names that differ from each other (ignoring case): first the used ones, in
        order, then the others, so that the used ones' names never depend on the
        others. A name that repeats one already given gets "_" + its 1-based
        position appended (then "_2", "_3" ... if even that is taken). */
juce::StringArray makeUnique (const juce::StringArray& names, const juce::Array<bool>& used);
} // namespace FileNames
