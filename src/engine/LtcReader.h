// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LtcRing.h"
#include "TimecodeRate.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

struct LTCDecoder;

/** Reads linear timecode from the engine's LTC ring on a thread of its own
    and keeps the last frame found: its label as a frame since the
    timecode's midnight, where on the engine's clock it began, and the rate.
    From that frame the timecode goes on counting by the clock when LTC is
    gone (free-running), as a location recorder's does after a jam.

    Threads: the reader's own decodes; `reading` from any thread; the rest
    from the message thread. Everything the two share is under `lock`, which
    the audio thread never takes; the ring's samples are ordered by the
    clock (acquire here, release in the callback).
*/
class LtcReader final : private juce::Thread
{
public:
    /** How long without a frame before LTC counts as gone. */
    static constexpr double lostAfterSeconds = 0.25;

    /** Frames measured in one run before 23.976 is told from 24, 29.97 from 30. */
    static constexpr int framesToMeasure = 12;

    /** How often the thread reads what the callback has written. */
    static constexpr int readIntervalMs = 20;

    /** A frame, and what followed it on the clock. */
    struct Anchor
    {
        juce::int64 frame = 0; // since 00:00:00:00 of the timecode
        juce::int64 position = 0; // its first sample on the clock
        TimecodeRate rate;
        int sampleRate = 48000;

        /** Samples since the timecode's midnight at a place on the clock. */
        juce::int64 samplesSinceMidnightAt (juce::int64 clockPosition) const noexcept
        {
            return rate.samplesOf (frame, sampleRate) + clockPosition - position;
        }

        /** The frame running at a place on the clock. */
        juce::int64 frameAt (juce::int64 clockPosition) const noexcept
        {
            return rate.frameAt (samplesSinceMidnightAt (clockPosition), sampleRate);
        }
    };

    struct Reading
    {
        bool enabled = false; // an input is read
        bool present = false; // a frame ended within lostAfterSeconds of what was read
        bool running = false; // the last frame followed the one before (a stopped generator repeats one)
        bool rateMeasured = false; // 23.976 and 29.97 told from 24 and 30 by the frames' length
        std::optional<Anchor> last; // the last frame, kept while LTC is gone
        juce::int64 readTo = 0; // on the clock
    };

    LtcReader (const LtcRing& ring, const std::atomic<juce::int64>& clock);
    ~LtcReader() override;

    /** Message thread: reads the ring from the clock's count now on, at a
        sample rate, with the project's rate for what the frames cannot yet
        tell (23.976 from 24); or stops reading. The last frame is kept. */
    void enable (int sampleRate, std::optional<TimecodeRate> projectRate);
    void disable();

    /** Message thread, while the callback is stopped: the device starts again
        at `position` on the clock, `gap` samples of real time after it stopped
        (whatever was read so far goes on counting across it), at a rate. A
        new rate forgets the last frame. */
    void deviceRestarted (juce::int64 position, juce::int64 gap, int sampleRate);

    Reading reading() const;

private:
    struct Restart
    {
        juce::int64 position, gap;
        int sampleRate;
    };

    void run() override;
    void readAvailable();
    void applyRestart (const Restart& restart);
    void countIn (const Restart& restart);
    void decode (juce::int64 to, int rate);
    void takeFrames (int rate);
    void restartDecoder (int rate);
    TimecodeRate rateOf (TimecodeRate labels, juce::int64 frame, juce::int64 position, juce::int64 length, int rate);

    const LtcRing& ring;
    const std::atomic<juce::int64>& clock;

    mutable std::mutex lock;
    Reading state; // under lock
    std::vector<Restart> restarts; // under lock, in order
    std::optional<TimecodeRate> hint; // under lock
    int sampleRate = 48000; // under lock
    std::optional<juce::int64> startFrom; // under lock: where to read from after enable

    // The reader thread's alone.
    LTCDecoder* decoder = nullptr;
    std::vector<float> buffer;
    juce::int64 readPosition = 0;
    juce::int64 lastFrameEnd = 0;
    std::optional<Anchor> runStart, lastFrame; // the first and the last frame of the run of consecutive frames
    std::optional<bool> measuredPullDown; // what the last runs at this nominal rate measured
    bool continued = false; // the last frame continued its run

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LtcReader)
};
