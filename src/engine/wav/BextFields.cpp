// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BextFields.h"
#include "engine/RecordingFormat.h"

// Each value is text keyed as JUCE's wave writer expects it; the origination date and time are two
// fields of the same instant, formatted as "2024-05-01"-style and "13:07:42"-style strings.
juce::StringPairArray BextFields::of (const juce::String& description,
                                      const juce::String& sessionName,
                                      const juce::Time& firstSample,
                                      juce::int64 timeReference,
                                      int sampleRate,
                                      const juce::String& frameRate)
{
    juce::StringPairArray metadata;
    metadata.set ("bwav description", description);
    metadata.set ("bwav originator", originator);
    metadata.set ("bwav originator ref", sessionName);
    metadata.set ("bwav origination date", firstSample.formatted ("%Y-%m-%d"));
    metadata.set ("bwav origination time", firstSample.formatted ("%H:%M:%S"));
    // The sample offset goes in as decimal text, so the full 64-bit count survives the string
    // form.
    metadata.set ("bwav time reference", juce::String (timeReference));
    // For 48000 Hz and frame rate "25", this reads "Molvane; sampleRate=48000; bitDepth=" followed
    // by RecordingFormat::bitsPerSample and "; frameRate=25fps".
    metadata.set ("bwav coding history", "Molvane; sampleRate=" + juce::String (sampleRate) + "; bitDepth=" + juce::String (RecordingFormat::bitsPerSample) + "; frameRate=" + frameRate + "fps");
    return metadata;
}
