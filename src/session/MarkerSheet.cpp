// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkerSheet.h"
#include "StatusText.h"

namespace
{
// Every name is quoted, so a comma or a quote in it never shifts a column.
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}
} // namespace

void MarkerSheet::begin (const juce::Array<juce::File>& takeFolders)
{
    file.finish();
    folders = takeFolders;
}

void MarkerSheet::add (const TakeDescription& take, const TakeMarker& marker)
{
    // Made at the first marker; the take log holds the markers too.
    if (! file.isOpen())
    {
        if (! file.create (folders, take.takeStem + suffix))
            return;

        file.addText (juce::String (heading) + "\n");
    }

    file.addText (juce::String (marker.number) + "," + quoted (marker.name) + "," + juce::String (marker.position) + ","
                  + StatusText::formatSamples (marker.position, take.sampleRate) + "," + StatusText::formatClockTime (marker.time, false) + "\n");
}
