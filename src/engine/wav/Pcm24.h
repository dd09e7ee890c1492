// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Samples as a recording file holds them: 24-bit PCM, three little-endian
    bytes each. Pure; any thread. */
namespace Pcm24
{
/** `count` samples from floats (full scale 1.0 as 2^23, rounded to nearest,
    clipped to the 24-bit range) into 3 x count bytes. */
void pack (const float* source, char* dest, int count) noexcept;
} // namespace Pcm24
