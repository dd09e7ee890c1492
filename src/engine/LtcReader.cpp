// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LtcReader.h"

#include <juce_events/juce_events.h>
#include <ltc.h>

#include <cmath>

namespace
{
// decode() hands the ring to the decoder at most this many samples at a time, through `buffer`,
// which the constructor sizes to one chunk.
constexpr int chunkSamples = 4096;
constexpr int decoderQueue = 64; // frames: far more than a read interval holds
constexpr int nominalRates[] = { 24, 25, 30 };

// 24, 25 or 30, by the length of one frame.
int nominalOf (int sampleRate, juce::int64 frameLength)
{
    // Frames per second is sampleRate / frameLength, with the length clamped to at least 1 so that
    // it never divides by zero. At 48000: 1920 samples give 25, and 2002 give 23.98, whose nearest
    // choice is 24.
    const auto fps = (double) sampleRate / (double) juce::jmax ((juce::int64) 1, frameLength);
    int best = nominalRates[0];

    // The strict < keeps the earlier rate on a tie: 27.5 fps gives 25, not 30.
    for (const auto rate : nominalRates)
        if (std::abs (fps - rate) < std::abs (fps - best))
            best = rate;

    return best;
}
} // namespace

LtcReader::LtcReader (const LtcRing& r, const std::atomic<juce::int64>& c)
    : juce::Thread ("LTC reader"), ring (r), clock (c), buffer ((size_t) chunkSamples)
{
}

LtcReader::~LtcReader()
{
    // Waits with no timeout until the reader thread has left run(). Only then may the decoder it
    // uses be freed.
    stopThread (-1);

    if (decoder != nullptr)
        ltc_decoder_free (decoder);
}

void LtcReader::enable (int rate, std::optional<TimecodeRate> projectRate)
{
    // A fresh start happens when reading was off or the rate changes. Reading then begins at the
    // clock's count now rather than at old ring contents. A rate change also drops the last frame,
    // whose positions were counted at the old rate. Enabling again at the same rate only updates
    // the hint.
    JUCE_ASSERT_MESSAGE_THREAD

    {
        const std::scoped_lock locked (lock);
        const bool fresh = ! state.enabled || rate != sampleRate;

        if (rate != sampleRate)
            state.last.reset();

        hint = projectRate;
        sampleRate = rate;
        state.enabled = true;

        if (fresh)
            startFrom = clock.load (std::memory_order_acquire);
    }

    // disable() never stops the thread: it keeps waking, and readAvailable() handles the disabled
    // case.
    if (! isThreadRunning())
        startThread();
}

void LtcReader::disable()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const std::scoped_lock locked (lock);
    // state.last stays, so the timecode can go on free-running from it.
    state.enabled = false;
    state.present = false;
}

void LtcReader::deviceRestarted (juce::int64 position, juce::int64 gap, int rate)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const std::scoped_lock locked (lock);

    // While reading, a restart is queued and applied once decoding reaches its position. Otherwise
    // it is applied to the last frame at once.
    if (state.enabled)
        restarts.push_back ({ position, gap, rate });
    else
        countIn ({ position, gap, rate });
}

LtcReader::Reading LtcReader::reading() const
{
    const std::scoped_lock locked (lock);
    return state;
}

void LtcReader::run()
{
    while (! threadShouldExit())
    {
        wait (readIntervalMs);
        readAvailable();
    }
}

// In order: a fresh start, what the old device left before each restart,
// then what the callback has written since.
void LtcReader::readAvailable()
{
    // The rate is copied under the lock, because a restart can change `sampleRate` meanwhile.
    int rate = 0;

    {
        const std::scoped_lock locked (lock);

        // Not reading, the last frame still counts each device gap in.
        if (! state.enabled)
        {
            for (const auto& restart : restarts)
                countIn (restart);

            restarts.clear();
            return;
        }

        rate = sampleRate;

        // std::exchange takes the start position only once, so later passes do not reset the
        // decoder again.
        if (const auto from = std::exchange (startFrom, std::nullopt))
        {
            readPosition = *from;
            restartDecoder (rate);
        }
    }

    // One acquire load per pass makes every sample before `end` visible. A restart beyond `end`
    // waits for a later pass.
    const auto end = clock.load (std::memory_order_acquire);

    for (;;)
    {
        std::optional<Restart> next;

        {
            const std::scoped_lock locked (lock);

            // The lock is dropped while decoding, so the message thread can queue more restarts
            // meanwhile.
            if (! restarts.empty() && restarts.front().position <= end)
                next = restarts.front();
        }

        if (! next)
            break;

        // The old device's samples are decoded up to the restart at the old rate, and only then at
        // the new one.
        decode (next->position, rate);
        applyRestart (*next);
        rate = next->sampleRate;
    }

    decode (end, rate);

    const std::scoped_lock locked (lock);
    // At 48000, LTC is present while the last accepted frame ended at most 12000 samples (0.25 s)
    // before what has been read.
    state.present = state.last.has_value() && readPosition - lastFrameEnd <= (juce::int64) (lostAfterSeconds * rate);
    state.readTo = readPosition;
}

void LtcReader::applyRestart (const Restart& restart)
{
    restartDecoder (restart.sampleRate);
    // The read position never moves backward. Shifting the frame's end back by the gap counts the
    // time without a device as time without frames.
    readPosition = juce::jmax (readPosition, restart.position);
    lastFrameEnd -= restart.gap;

    const std::scoped_lock locked (lock);
    // The front is the entry just applied, because only this thread removes entries.
    restarts.erase (restarts.begin());
    countIn (restart);
}

// Under lock.
void LtcReader::countIn (const Restart& restart)
{
    // At the same rate the anchor moves back by the gap, so the stopped time keeps counting. An
    // anchor at 1000 with a gap of 48000 moves to -47000, and clock 2000 then lies 49000 samples
    // after its frame.
    if (state.last && state.last->sampleRate != restart.sampleRate)
        state.last.reset();
    else if (state.last)
        state.last->position -= restart.gap;

    sampleRate = restart.sampleRate;
}

// A reader left too far behind (a stalled thread) starts again nearer the clock.
void LtcReader::decode (juce::int64 to, int rate)
{
    while (readPosition < to)
    {
        // Past `usable` (114688 samples), the writer has overwritten what was not read. Reading
        // jumps to 57344 behind the clock, and the decoder starts over on the broken stream.
        if (clock.load (std::memory_order_acquire) - readPosition > LtcRing::usable)
        {
            readPosition = clock.load (std::memory_order_acquire) - LtcRing::usable / 2;
            restartDecoder (rate);
            continue;
        }

        const int n = (int) juce::jmin ((juce::int64) chunkSamples, to - readPosition);
        ring.read (readPosition, buffer.data(), n);

        // The writer may have gone round while the chunk was being copied. The chunk is dropped,
        // and the check above then skips ahead.
        if (clock.load (std::memory_order_acquire) - readPosition > LtcRing::usable)
            continue; // overwritten while read

        // readPosition is passed as the chunk's offset, so a frame's off_start and off_end are
        // positions on the engine's clock.
        ltc_decoder_write_float (decoder, buffer.data(), (size_t) n, readPosition);
        readPosition += n;
        takeFrames (rate);
    }
}

void LtcReader::takeFrames (int rate)
{
    LTCFrameExt found {};

    while (ltc_decoder_read (decoder, &found) > 0)
    {
        // Frames decoded from reversed audio are skipped.
        if (found.reverse != 0)
            continue;

        SMPTETimecode time {};
        ltc_frame_to_time (&time, &found.ltc, 0);

        // The length is inclusive of both ends: 1920 samples for a 25 fps frame at 48000.
        const auto length = found.off_end - found.off_start + 1;
        const int nominal = nominalOf (rate, length);
        const bool dropFrame = found.ltc.dfbit != 0 && nominal == 30;
        const TimecodeRate labels { nominal, dropFrame, dropFrame };
        const auto frame = labels.frameOf (time.hours, time.mins, time.secs, time.frame);

        if (frame < 0)
            continue;

        // The previous frame is kept before rateOf(), called just below, replaces lastFrame and
        // sets `continued`.
        const auto previous = lastFrame;
        const Anchor anchor { frame, found.off_start, rateOf (labels, frame, found.off_start, length, rate), rate };

        // The first frame after silence or a jump is placed less surely (the
        // decoder's bit clock is still settling): it counts once the next one
        // follows it, or repeats it (a stopped generator holds its frame).
        const bool repeated = previous && previous->frame == frame && previous->rate.nominal == nominal;

        if (! continued && ! repeated)
            continue;

        lastFrameEnd = found.off_end;
        const std::scoped_lock locked (lock);
        state.last = anchor;
        state.running = continued;
        // 25 and drop-frame rates need no measuring. Otherwise a measurement from any run counts.
        state.rateMeasured = nominal == 25 || dropFrame || measuredPullDown.has_value();
    }
}

// A frame that follows the last by one, about a frame's length later,
// continues its run; otherwise (a new nominal rate, a jump) one begins.
// 23.976 and 29.97 are told from 24 and 30 by a run's mean frame length.
TimecodeRate LtcReader::rateOf (TimecodeRate labels, juce::int64 frame, juce::int64 position, juce::int64 length, int rate)
{
    // At 48000 and 24 fps (a length of 2000), a frame continues the run when it is numbered one
    // after the last, wrapping at the day, and starts 1500 to 2500 samples after it.
    const bool continues = runStart && runStart->rate.nominal == labels.nominal && lastFrame && (lastFrame->frame + 1) % labels.framesPerDay() == frame
                           && std::abs (position - lastFrame->position - length) < length / 4;

    continued = continues;

    if (! continues)
    {
        // A change of nominal rate forgets the measurement made at the old one.
        if (runStart && runStart->rate.nominal != labels.nominal)
            measuredPullDown.reset();

        runStart = Anchor { frame, position, labels, rate };
    }

    lastFrame = Anchor { frame, position, labels, rate };

    if (labels.dropFrame || labels.nominal == 25)
        return labels;

    // After 12 frames of a run, the mean frame length decides. At 48000 and 30 fps a plain frame
    // is 1600 samples and a pulled-down one 1601.6. A mean nearer 1601.6 sets the flag.
    if (const auto frames = frame - runStart->frame; frames >= framesToMeasure)
    {
        const auto perFrame = (double) (position - runStart->position) / (double) frames;
        const auto plain = (double) rate / labels.nominal;
        measuredPullDown = std::abs (perFrame - plain * 1.001) < std::abs (perFrame - plain);
    }

    auto result = labels;

    {
        const std::scoped_lock locked (lock);
        // With nothing measured, the project's hint applies only when its nominal rate matches the
        // frames.
        result.pulledDown = measuredPullDown.value_or (hint && hint->nominal == labels.nominal && hint->pulledDown);
    }

    return result;
}

void LtcReader::restartDecoder (int rate)
{
    if (decoder != nullptr)
        ltc_decoder_free (decoder);

    // rate / 25 (1920 at 48000) is the samples-per-frame estimate the decoder starts from. The
    // queue holds decoderQueue frames.
    decoder = ltc_decoder_create (rate / 25, decoderQueue);
    // A new decoder's frames cannot continue a run from the old stream.
    runStart.reset();
    lastFrame.reset();
}
