// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeRecord.h"
#include "StatusText.h"
#include "engine/wav/CueChunks.h"

void TakeRecord::begin (const juce::String& deviceDescription, const juce::Array<juce::File>& takeFolders, const juce::String& startedBy)
{
    journal.begin (deviceDescription, takeFolders, startedBy);
    markerSheet.begin (takeFolders);
    markers.clear();
}

void TakeRecord::addMarker (const TakeDescription& take, const TakeMarker& marker, const juce::String& droppedBy)
{
    journal.note ("marker " + juce::String (marker.number) + " \"" + marker.name + "\" at sample " + juce::String (marker.position)
                  + " (" + StatusText::formatSamples (marker.position, take.sampleRate) + " into the take) by " + droppedBy);
    markerSheet.add (take, marker);
    markers.push_back (marker);

    // Once, when the files can no longer hold them all as cue points (a
    // file's own chunks take some 4 KiB of what readers read).
    if (! CueChunks::allFit (markers, otherChunkBytes) && CueChunks::allFit ({ markers.begin(), markers.end() - 1 }, otherChunkBytes))
        journal.note ("more markers than readers take as cue points: each file holds its first ones (at most " + juce::String (CueChunks::maxPoints)
                      + ", within 64 KiB with their names); this log and the markers sheet hold them all");
}
