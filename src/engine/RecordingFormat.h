// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** What every recording file is and how a take may be cut into parts. Pure;
    any thread. */
namespace RecordingFormat
{
/** Mono 24-bit PCM: three bytes a sample. */
constexpr int bitsPerSample = 24;
constexpr int bytesPerSample = bitsPerSample / 8;

/** The part lengths a take can be split into, in minutes; 0 means one file. */
constexpr int splitChoices[] = { 60, 90, 120 };

/** `minutes` if it is one of the split choices, else 0 (no split). */
constexpr int validSplitMinutes (int minutes)
{
    for (const int choice : splitChoices)
        if (minutes == choice)
            return minutes;

    return 0;
}

/** The choice after `minutes`: off, 60, 90, 120, then off again. */
constexpr int nextSplitMinutes (int minutes)
{
    if (validSplitMinutes (minutes) == 0)
        return splitChoices[0];

    for (size_t i = 0; i + 1 < std::size (splitChoices); ++i)
        if (splitChoices[i] == minutes)
            return splitChoices[i + 1];

    return 0;
}
} // namespace RecordingFormat
