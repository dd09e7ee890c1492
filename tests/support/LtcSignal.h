// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ltc.h>

#include <cmath>
#include <cstdint>
#include <vector>

/** Linear timecode from libltc's encoder, as a generator plays it: frame k
    from sample startSample(k), beginning at a label, at 23.976, 24, 25,
    29.97 (drop-frame or not) or 30 frames a second and half scale.
    No dependencies but libltc: the JACK feeder uses it too. */
class LtcSignal final
{
public:
    LtcSignal (int sampleRate, int nominal, bool pulledDown, bool dropFrame, int hours, int minutes, int seconds, int frame)
        : rate (sampleRate), fps (pulledDown ? nominal * 1000.0 / 1001.0 : nominal)
    {
        const auto standard = nominal == 25 ? LTC_TV_625_50 : nominal == 24 ? LTC_TV_FILM_24
                                                                            : LTC_TV_525_60;
        encoder = ltc_encoder_create (sampleRate, fps, standard, LTC_BGF_DONT_TOUCH);
        SMPTETimecode time {};
        time.hours = (unsigned char) hours;
        time.mins = (unsigned char) minutes;
        time.secs = (unsigned char) seconds;
        time.frame = (unsigned char) frame;
        ltc_encoder_set_timecode (encoder, &time);

        // libltc's own guess from the rate is replaced by the generator's.
        LTCFrame f {};
        ltc_encoder_get_frame (encoder, &f);
        f.dfbit = dropFrame ? 1 : 0;
        ltc_encoder_set_frame (encoder, &f);
    }

    ~LtcSignal() { ltc_encoder_free (encoder); }

    /** The next n samples; silence in place of the signal while `muted` (the
        generator runs on, unheard). */
    void next (float* out, int n, bool muted = false)
    {
        for (int i = 0; i < n; ++i)
        {
            if (pending.empty())
                encodeFrame();

            const auto sample = pending[taken++];
            out[i] = muted ? 0.0f : sample;

            if (taken == pending.size())
                pending.clear(), taken = 0;

            ++played;
        }
    }

    /** Where frame k (from the first label) begins, as the encoder placed it. */
    int64_t startSample (int64_t k) const { return k < (int64_t) starts.size() ? starts[(size_t) k] : (int64_t) std::llround (k * rate / fps); }

    /** The frame (from the first label) playing at a sample. */
    int64_t frameAt (int64_t sample) const
    {
        int64_t k = 0;

        while (startSample (k + 1) <= sample)
            ++k;

        return k;
    }

private:
    void encodeFrame()
    {
        starts.push_back (played);
        ltc_encoder_encode_frame (encoder);
        ltcsnd_sample_t* bytes = nullptr;
        const int n = ltc_encoder_get_bufferptr (encoder, &bytes, 1);

        for (int i = 0; i < n; ++i)
            pending.push_back ((bytes[i] - 128) / 127.0f * 0.5f);

        ltc_encoder_inc_timecode (encoder);
    }

    double rate, fps;
    LTCEncoder* encoder = nullptr;
    std::vector<float> pending;
    size_t taken = 0;
    int64_t played = 0;
    std::vector<int64_t> starts;

    LtcSignal (const LtcSignal&) = delete;
    LtcSignal& operator= (const LtcSignal&) = delete;
};
