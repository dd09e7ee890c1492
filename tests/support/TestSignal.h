// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdlib>

/** A deterministic test signal that names its own channel and frame.

    Sample value k / 2^23 with |k| = channel * 32768 + (frame mod 32768), negative
    on every other run of 16 frames. Such values are exact in float and, staying
    below half scale, survive the writer's 24-bit quantisation (which scales by
    2^31 - 1) as k itself, so a recorded file can be decoded back to
    (channel, frame mod 32768) sample by sample. Channels 0..127.
    No dependencies: the JACK feeder uses it too.
*/
namespace TestSignal
{
inline int32_t value24 (int channel, int64_t frame)
{
    const int32_t magnitude = channel * 32768 + (int32_t) (frame & 0x7fff);
    return ((frame >> 4) & 1) != 0 ? -magnitude : magnitude;
}

inline float sample (int channel, int64_t frame)
{
    return (float) value24 (channel, frame) / 8388608.0f;
}

inline int frameOf (int32_t v24) { return std::abs (v24) & 0x7fff; }
} // namespace TestSignal
