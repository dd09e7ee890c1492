// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkerList.h"

namespace
{
// A name goes into files, a log line and a CSV field: control characters
// (a line break from a remote sender) become spaces.
juce::String oneLine (const juce::String& name)
{
    juce::String kept;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        kept << (*p < 0x20 || *p == 0x7f ? juce::juce_wchar (' ') : *p);

    return kept.trim().substring (0, MarkerList::maxNameLength).trimEnd();
}
} // namespace

TakeMarker MarkerList::add (const juce::String& name, const std::atomic<juce::int64>& takePosition)
{
    const juce::ScopedLock sl (lock);

    TakeMarker marker;
    marker.number = (int) markers.size() + 1;
    marker.position = takePosition.load();
    marker.name = oneLine (name);
    marker.time = juce::Time::getCurrentTime();

    if (marker.name.isEmpty())
        marker.name = "Marker " + juce::String (marker.number);

    markers.push_back (marker);
    return marker;
}

std::vector<TakeMarker> MarkerList::within (juce::int64 first, juce::int64 end, bool withEnd) const
{
    const juce::ScopedLock sl (lock);
    std::vector<TakeMarker> found;

    for (const auto& marker : markers)
        if (marker.position >= first && (marker.position < end || (withEnd && marker.position == end)))
            found.push_back (marker);

    return found;
}
