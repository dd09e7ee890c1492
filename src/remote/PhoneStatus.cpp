// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhoneStatus.h"
#include "platform/JuceCompat.h"

namespace
{
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();

    for (const auto& [name, value] : members)
        o->setProperty (name, value);

    return juce::var (o);
}

juce::String hexColour (juce::Colour colour)
{
    return "#" + colour.toDisplayString (false);
}

juce::var transport (const RecorderSession& session)
{
    const auto& engine = session.getEngine();
    juce::String time;
    StatusText::formatTime (engine.getRecordingSeconds(), time);
    const auto state = session.isRecording() ? "RECORDING" : (session.isFinishing() ? "FINISHING" : "STOPPED");

    return object ({ { "state", state },
                     { "take", engine.getTake().takeStem },
                     { "time", time },
                     { "seconds", engine.getRecordingSeconds() },
                     { "bytes", engine.bytesWritten() },
                     { "bytesText", StatusText::formatBytes (engine.bytesWritten()) },
                     { "locked", session.isLocked() } });
}

juce::var safety (const RecorderSession& session)
{
    const auto inputs = session.safetyInputs();
    const auto [text, colour] = StatusText::safetyStatusFor (inputs);
    const auto left = inputs.bytesPerSecond > 0 ? (double) inputs.freeBytes / (double) inputs.bytesPerSecond : -1.0;

    return object ({ { "text", text },
                     { "colour", hexColour (colour) },
                     { "diskLeft", StatusText::formatRemainingTime (left) },
                     { "drops", inputs.droppedSamples },
                     { "errors", inputs.writeErrors },
                     { "interruptions", inputs.interruptions },
                     { "xruns", inputs.xRuns },
                     { "part", inputs.segmentIndex } });
}

juce::var markers (const RecorderSession& session)
{
    const auto& all = session.getMarkers();
    const auto rate = session.getEngine().getSampleRate();
    juce::Array<juce::var> newest;

    for (auto i = all.size() > (size_t) PhoneStatus::markersListed ? all.size() - (size_t) PhoneStatus::markersListed : 0; i < all.size(); ++i)
        newest.add (object ({ { "number", all[i].number }, { "name", all[i].name }, { "time", StatusText::formatSamples (all[i].position, rate) } }));

    return object ({ { "count", (int) all.size() }, { "newest", newest } });
}

juce::var tracks (const RecorderSession& session)
{
    const auto& engine = session.getEngine();
    juce::Array<juce::var> list;

    for (int slot = 0; slot < engine.trackCount(); ++slot)
        list.add (object ({ { "number", slot + 1 },
                            { "name", engine.getTrackName (slot) },
                            { "armed", engine.isArmed (slot) },
                            { "input", engine.hasInput (slot) },
                            { "peak", engine.getPPMLevel (slot) } }));

    return list;
}
} // namespace

std::string PhoneStatus::toJson (const RecorderSession& session)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto status = object ({ { "transport", transport (session) },
                                  { "safety", safety (session) },
                                  { "markers", markers (session) },
                                  { "tracks", tracks (session) } });

    return JuceCompat::asciiJson (status, 4, true).toStdString();
}
