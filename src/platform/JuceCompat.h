// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/** The few calls whose form differs between Debian's JUCE 7 and JUCE 8, in
    one place, so that the rest of the code builds on both without a
    deprecation warning. Each does the same on both versions; the fonts keep
    JUCE 7's metrics, so that the screens look the same. Any thread that the
    underlying JUCE call allows (fonts: the message thread). */
namespace JuceCompat
{
/** `value` as JSON text, on many lines or (with `oneLine`, as a stream of
    events sends it) on one, with every character outside printable ASCII
    written as a \\u escape (JUCE 7's only form; JUCE 8 would write UTF-8 by
    default), so that the bytes never depend on the JUCE version. */
inline juce::String asciiJson (const juce::var& value, int maxDecimalPlaces, bool oneLine = false)
{
#if JUCE_MAJOR_VERSION >= 8
    const auto spacing = oneLine ? juce::JSON::Spacing::singleLine : juce::JSON::Spacing::multiLine;
    return juce::JSON::toString (value, juce::JSON::FormatOptions {}.withSpacing (spacing).withMaxDecimalPlaces (maxDecimalPlaces).withEncoding (juce::JSON::Encoding::ascii));
#else
    return juce::JSON::toString (value, oneLine, maxDecimalPlaces);
#endif
}

/** The default typeface at `height`, with juce::Font's style flags. */
inline juce::Font font (float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, styleFlags);
#endif
}

/** The default monospaced typeface at `height`. */
inline juce::Font monoFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
#endif
}

/** How wide `text` is drawn in `font`, in pixels. */
inline float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

/** A mono WAV writer of `bitsPerSample` at `sampleRate` with `metadata` (JUCE's
    "bwav ..." keys) on `stream`, which it takes over (the pointer is empty
    afterwards) when it could be made; null, with `stream` kept, when not. */
inline std::unique_ptr<juce::AudioFormatWriter> createWavWriter (std::unique_ptr<juce::OutputStream>& stream, double sampleRate, int bitsPerSample, const juce::StringPairArray& metadata)
{
    juce::WavAudioFormat wav;
#if JUCE_MAJOR_VERSION >= 8
    std::unordered_map<juce::String, juce::String> values;

    for (const auto& key : metadata.getAllKeys())
        values[key] = metadata[key];

    return wav.createWriterFor (stream, juce::AudioFormatWriterOptions {}.withSampleRate (sampleRate).withNumChannels (1).withBitsPerSample (bitsPerSample).withMetadataValues (values));
#else
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, bitsPerSample, metadata, 0));

    if (writer != nullptr)
        stream.release(); // the writer owns it now

    return writer;
#endif
}
} // namespace JuceCompat
