// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimecodeWatch.h"

namespace
{
// Shown in the readout in place of a frame while LTC is chosen but no frame has been heard yet.
constexpr const char* noFrameYet = "--:--:--:--";

juce::String rateText (const TimecodeRate& rate)
{
    // The rate's name gets " DF" for a drop-frame rate and " fps" for any other.
    return rate.name() + (rate.dropFrame ? " DF" : " fps");
}
} // namespace

void TimecodeWatch::projectLoaded (const ProjectDef& project)
{
    JUCE_ASSERT_MESSAGE_THREAD
    chosen = project.timeReference == ProjectDef::TimeReference::ltc;
    input = project.ltcInput;
    projectRate = project.frameRate;
}

// A frame repeated (a generator that holds its last frame) stops the count.
SessionSnapshot::Timecode TimecodeWatch::view() const
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! chosen)
        return {};

    // Read once, so that every field used below comes from the same reading.
    const auto reading = engine.timecodeReading();

    if (! reading.last)
        return { true, noFrameYet, "NO LTC", {} };

    const auto& last = *reading.last;
    // LTC that is present but not running shows the frame it holds; running or lost LTC is carried
    // forward to the engine's clock now, which is how FREE RUN keeps counting.
    const bool stopped = reading.present && ! reading.running;
    const auto frame = stopped ? last.frame : last.frameAt (engine.clockNow());
    return { true, last.rate.label (frame), reading.present ? (stopped ? "LTC STOPPED" : "LTC") : "FREE RUN", rateText (last.rate) };
}

bool TimecodeWatch::isMissing() const
{
    return chosen && ! engine.timecodeReading().present;
}

std::optional<TimecodeRate> TimecodeWatch::mismatchedRate() const
{
    const auto reading = engine.timecodeReading();

    // The rate counts only once it is heard and measured, and it is compared by name with the
    // project's rate text.
    if (! chosen || ! reading.present || ! reading.rateMeasured || reading.last->rate.name() == projectRate)
        return {};

    return reading.last->rate;
}

juce::String TimecodeWatch::rateMismatch() const
{
    const auto heard = mismatchedRate();
    return heard ? "LTC " + heard->name() + " FPS, PROJECT " + projectRate : juce::String();
}

juce::String TimecodeWatch::inputName() const
{
    // The input is kept from 0 and shown from 1: input 0 reads "input 1".
    return "input " + juce::String (input + 1);
}

juce::String TimecodeWatch::startWarning() const
{
    if (! isMissing())
        return {};

    // Whether any frame was ever heard decides what the take falls back on: it runs on from that
    // frame, or it uses the computer's clock.
    return engine.timecodeReading().last ? "No LTC on " + inputName() + ": the take's timecode runs on from the last frame heard."
                                         : "No LTC on " + inputName() + ": the take's timecode is the computer's clock.";
}

juce::StringArray TimecodeWatch::takeStarted()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::StringArray notes;
    const auto& take = engine.getTake();
    // Seeded from the take's own source, so the first tick reports only a change since the start:
    // a take that started free-running gets "LTC back" as soon as LTC is present.
    wasPresent = engine.takeTimecodeSource() == RecorderEngine::TimecodeSource::ltc;

    // Without a take timecode there is no log line here, and tick stays silent too.
    if (! take.timecode)
        return notes;

    const auto start = take.startTimecode (take.timeReferenceOrigin) + " at " + rateText (*take.timecode);

    switch (engine.takeTimecodeSource())
    {
        case RecorderEngine::TimecodeSource::ltc:
            notes.add ("timecode: " + start + ", from the LTC on " + inputName());
            break;
        case RecorderEngine::TimecodeSource::freeRunning:
            notes.add ("timecode: " + start + ", free-running from the last LTC frame heard: no LTC on " + inputName());
            break;
        case RecorderEngine::TimecodeSource::computerClock:
            notes.add ("timecode: " + start + ", the computer's clock: no LTC heard on " + inputName());
            break;
        case RecorderEngine::TimecodeSource::none:
            break;
    }

    if (const auto heard = mismatchedRate())
        notes.add ("warning: LTC runs at " + heard->name() + " fps, the project says " + projectRate);

    return notes;
}

// The difference is the LTC's frame against the take's own count at the
// frame's first sample; it is told, never applied inside the take.
juce::StringArray TimecodeWatch::tick (bool recording)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::StringArray notes;
    const auto reading = engine.timecodeReading();

    // Lines come only when presence changes during a recording; later ticks with the same presence
    // return nothing.
    if (! recording || ! chosen || ! engine.getTake().timecode || reading.present == wasPresent)
        return notes;

    wasPresent = reading.present;
    const auto& take = engine.getTake();
    const auto& last = *reading.last;

    if (! reading.present)
    {
        notes.add ("LTC lost at " + last.rate.label (last.frame) + ", free-running");
        return notes;
    }

    // In samples, the LTC's time since midnight minus the take's count, both at the last frame's
    // position; positive when the LTC is later.
    const auto off = last.samplesSinceMidnightAt (last.position) - engine.takeTimeReferenceAt (last.position);
    // For example, 960 samples at 48000 Hz and 25 fps give 0.5 frames; jmax keeps a zero sample
    // rate from dividing by zero.
    const auto frames = (double) off * last.rate.framesPerSecond() / juce::jmax (1, take.sampleRate);
    notes.add ("LTC back at " + last.rate.label (last.frame) + ": " + juce::String (off) + " samples (" + juce::String (frames, 2) + " frames) from the take's count, which goes on unchanged");
    return notes;
}
