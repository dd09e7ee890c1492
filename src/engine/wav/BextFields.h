// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The Broadcast Wave fields every recording file carries, as the metadata
    keys ("bwav ...") from which JUCE's wave writer makes the bext chunk. Pure;
    any thread. */
namespace BextFields
{
/** The bext originator of every file this program writes: recovery touches
    no other. */
inline const char* const originator = "Molvane";

/** Where the originator lies in the bext chunk's body, and its size. */
constexpr int originatorOffset = 256;
constexpr int originatorBytes = 32;

/** A file whose first sample was captured at `firstSample` (by the wall
    clock) and lies `timeReference` samples after the take's origin. */
juce::StringPairArray of (const juce::String& description,
                          const juce::String& sessionName,
                          const juce::Time& firstSample,
                          juce::int64 timeReference,
                          int sampleRate,
                          const juce::String& frameRate);
} // namespace BextFields
