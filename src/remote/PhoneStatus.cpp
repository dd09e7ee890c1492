// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhoneStatus.h"
#include "platform/JuceCompat.h"

namespace
{
// The members are set in the order given, and the returned var holds the new DynamicObject by
// reference count, so nothing here deletes it.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();

    for (const auto& [name, value] : members)
        o->setProperty (name, value);

    return juce::var (o);
}

// toDisplayString (false) leaves out the alpha, so the page gets "#" followed by the colour's red,
// green and blue hex digits.
juce::String hexColour (juce::Colour colour)
{
    return "#" + colour.toDisplayString (false);
}

juce::var transport (const SessionSnapshot& picture)
{
    // A take start at zero milliseconds, as a default juce::Time reads, is sent as an empty
    // string, so the page can tell "no take" from a take that started at midnight.
    return object ({ { "state", picture.transportName() },
                     { "take", picture.take },
                     { "time", picture.timeText() },
                     { "seconds", picture.seconds },
                     { "bytes", picture.bytes },
                     { "bytesText", StatusText::formatBytes (picture.bytes) },
                     { "locked", picture.locked },
                     { "clock", picture.madeAt.formatted ("%H:%M:%S") },
                     { "started", picture.takeStarted.toMilliseconds() > 0 ? picture.takeStarted.formatted ("%H:%M:%S") : juce::String() } });
}

juce::var safety (const SessionSnapshot& picture)
{
    const auto& inputs = picture.safety;
    // Seconds of disk left at the current write rate, for example 3.6e9 free bytes at 1.2e6 bytes
    // a second gives 3000 s; with no bytes per second it is -1, which is passed to
    // formatRemainingTime as it is.
    const auto left = inputs.bytesPerSecond > 0 ? (double) inputs.freeBytes / (double) inputs.bytesPerSecond : -1.0;

    juce::Array<juce::var> conditions;

    // Each condition becomes its own {text, colour} object, kept in the picture's order.
    for (const auto& [text, colour] : picture.conditions)
        conditions.add (object ({ { "text", text }, { "colour", hexColour (colour) } }));

    return object ({ { "text", picture.statusText },
                     { "colour", hexColour (picture.statusColour) },
                     { "conditions", conditions },
                     { "diskLeft", StatusText::formatRemainingTime (left) },
                     { "outputRoom", StatusText::roomText (inputs.freeBytes, inputs.bytesPerSecond) },
                     { "mirror", picture.mirrorText },
                     { "mirrorColour", hexColour (picture.mirrorColour) },
                     { "drops", inputs.droppedSamples },
                     { "errors", inputs.writeErrors },
                     { "interruptions", inputs.interruptions },
                     { "xruns", inputs.xRuns },
                     { "part", inputs.segmentIndex } });
}

juce::var timecode (const SessionSnapshot& picture)
{
    const auto& tc = picture.timecode;
    return object ({ { "chosen", tc.chosen }, { "text", tc.text }, { "state", tc.state }, { "rate", tc.rate } });
}

juce::var markers (const SessionSnapshot& picture)
{
    juce::Array<juce::var> newest;

    // Marker positions are in samples; they become text through the picture's sample rate.
    for (const auto& marker : picture.newestMarkers)
        newest.add (object ({ { "number", marker.number }, { "name", marker.name }, { "time", StatusText::formatSamples (marker.position, picture.sampleRate) } }));

    return object ({ { "count", picture.markerCount }, { "newest", newest } });
}

juce::var tracks (const SessionSnapshot& picture)
{
    juce::Array<juce::var> list;

    // The input channel is sent one-based: the picture's channel 0 shows as 1 on the page.
    for (const auto& track : picture.tracks)
        list.add (object ({ { "number", track.number },
                            { "name", track.name },
                            { "inputChannel", track.inputChannel + 1 },
                            { "armed", track.armed },
                            { "input", track.hasInput },
                            { "peak", track.peak },
                            { "overs", track.overs } }));

    // The juce::Array converts to a var array, so "tracks" is a JSON list and not an object.
    return list;
}
} // namespace

std::string PhoneStatus::toJson (const SessionSnapshot& picture)
{
    // The whole tree is built from one picture before anything is written, so every section
    // describes the same moment.
    const auto status = object ({ { "transport", transport (picture) },
                                  { "safety", safety (picture) },
                                  { "timecode", timecode (picture) },
                                  { "markers", markers (picture) },
                                  { "tracks", tracks (picture) } });

    // The JSON text is handed back as a std::string, the form the connections' thread sends.
    return JuceCompat::asciiJson (status, 4, true).toStdString();
}
