// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** How recording files are named. Pure functions; any thread. */
namespace FileNames
{
/** The name with each of  space / \ : * ? " < > |  replaced by an underscore,
        so that it can never leave the output folder or upset a file system. */
juce::String makeSafe (const juce::String& name);

/** "_part" + the number padded with zeros to at least 3 digits when splitting,
        else empty. */
juce::String partSuffix (int part, bool splitting);

/** "<session>_<timestamp>" or, when a file of that take already exists in the
        folder, "<session>_<timestamp>-2", "-3" ... : the first that no existing file
        name starts with (followed by "_"). Every file of a take shares it. */
juce::String chooseTakeStem (const juce::File& folder, const juce::String& safeSession, const juce::String& timestamp);

/** Names that differ (ignoring case) from every earlier used one: a repeated name gets
        "_" + its 1-based position appended (then "_2", "_3" ... if even that is taken). */
juce::StringArray makeUnique (const juce::StringArray& names, const juce::Array<bool>& used);
} // namespace FileNames
