// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeRecord.h"
#include "StatusText.h"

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
}
