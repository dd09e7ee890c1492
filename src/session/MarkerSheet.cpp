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

void MarkerSheet::begin()
{
    file.reset();
}

void MarkerSheet::add (const TakeDescription& take, const TakeMarker& marker)
{
    if (file == nullptr)
    {
        const auto target = take.folder.getChildFile (take.takeStem + suffix);
        file = std::make_unique<juce::FileOutputStream> (target);

        if (! file->openedOk() || ! file->setPosition (0) || ! file->truncate().wasOk())
        {
            file.reset(); // the take log holds the markers too
            return;
        }

        file->writeText (juce::String (heading) + "\n", false, false, nullptr);
    }

    const auto& t = marker.time;
    file->writeText (juce::String (marker.number) + "," + quoted (marker.name) + "," + juce::String (marker.position) + ","
                         + StatusText::formatSamples (marker.position, take.sampleRate) + "," + t.formatted ("%H:%M:%S.") + juce::String (t.getMilliseconds()).paddedLeft ('0', 3) + "\n",
                     false,
                     false,
                     nullptr);
    file->flush();
}
