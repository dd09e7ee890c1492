// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pcm24.h"
#include "engine/RecordingFormat.h"

#include <juce_audio_basics/juce_audio_basics.h> // says whether SSE is there

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#endif

namespace
{
// Full scale to 24 bits as 2^23, the inverse of how 24-bit interfaces and
// readers map integers to floats, so that a 24-bit source is written back bit
// for bit; rounded to nearest (ties to even) and clipped to the 24-bit range.
// Scaling by a power of two is exact, so float arithmetic rounds correctly.
int to24Bit (float x) noexcept
{
    return juce::roundToInt (juce::jlimit (-8388608.0f, 8388607.0f, x * 8388608.0f));
}

void convertTo24Bit (const float* source, int* dest, int count) noexcept
{
    int i = 0;

#if JUCE_USE_SSE_INTRINSICS
    const auto scale = _mm_set1_ps (8388608.0f);
    const auto low = _mm_set1_ps (-8388608.0f);
    const auto high = _mm_set1_ps (8388607.0f);

    for (; i + 4 <= count; i += 4)
    {
        const auto x = _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_loadu_ps (source + i), scale), low), high);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_cvtps_epi32 (x));
    }
#endif

    for (; i < count; ++i)
        dest[i] = to24Bit (source[i]);
}

// Four samples make twelve bytes: eight from the first two and a third of
// one, four from the rest.
void pack24Bit (const int* source, char* dest, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4, dest += 12)
    {
        const auto* v = reinterpret_cast<const juce::uint32*> (source + i);
        const auto first = juce::ByteOrder::swapIfBigEndian ((juce::uint64) (v[0] & 0xffffff) | (juce::uint64) (v[1] & 0xffffff) << 24 | (juce::uint64) v[2] << 48);
        const auto second = juce::ByteOrder::swapIfBigEndian ((juce::uint32) ((v[2] >> 16) & 0xff) | v[3] << 8);
        memcpy (dest, &first, sizeof (first));
        memcpy (dest + 8, &second, sizeof (second));
    }

    for (; i < count; ++i, dest += RecordingFormat::bytesPerSample)
        juce::ByteOrder::littleEndian24BitToChars (source[i], dest);
}

} // namespace

// In pieces that stay in the cache: the conversion's tight loop keeps many
// reads of the ring in flight, which a loop doing both would not.
void Pcm24::pack (const float* source, char* dest, int count) noexcept
{
    constexpr int piece = 256;
    alignas (16) int converted[piece];

    for (int done = 0; done < count; done += piece)
    {
        const int n = juce::jmin (piece, count - done);
        convertTo24Bit (source + done, converted, n);
        pack24Bit (converted, dest + done * RecordingFormat::bytesPerSample, n);
    }
}
