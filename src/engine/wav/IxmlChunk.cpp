// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "IxmlChunk.h"
#include "engine/RecordingFormat.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
void addText (juce::XmlElement& parent, const char* tag, const juce::String& text)
{
    parent.createNewChildElement (tag)->addTextElement (text);
}

// A 64-bit sample count as two decimal 32-bit halves: 5000000000 gives high "1" and low
// "705032704".
juce::String low32 (juce::int64 v)
{
    return juce::String ((juce::int64) (v & 0xffffffffLL));
}

juce::String high32 (juce::int64 v)
{
    // Shifting as unsigned keeps sign bits out of the high half.
    return juce::String ((juce::int64) ((juce::uint64) v >> 32));
}
} // namespace

// The NTSC rates are 1000/1001 of the next whole number.
juce::String IxmlChunk::timecodeRate (const juce::String& frameRate)
{
    // "29.97" rounds to 30, is 0.03 off, so gives "30000/1001"; "25" gives "25/1"; text that is
    // not a number reads as 0 and gives "1/1".
    const auto rate = frameRate.getDoubleValue();
    const auto whole = juce::roundToInt (rate);

    if (whole > 0 && std::abs (rate - whole) > 0.001)
        return juce::String (whole * 1000) + "/1001";

    return juce::String (juce::jmax (1, whole)) + "/1";
}

juce::MemoryBlock IxmlChunk::make (const TakeDescription& take, const TakeDescription::Track& track, const juce::String& fileName, juce::int64 timeReference)
{
    juce::XmlElement root ("BWFXML");
    addText (root, "IXML_VERSION", version);
    addText (root, "PROJECT", take.sessionName);
    addText (root, "TAKE", take.takeStem);
    addText (root, "NOTE", take.description (timeReference));
    // Unique to the file, and the same in the mirror's copy of it.
    addText (root, "FILE_UID", juce::MD5 ((take.fileUidSeed + "/" + fileName).toUTF8()).toHexString().toUpperCase());

    auto& speed = *root.createNewChildElement ("SPEED");
    const auto rate = timecodeRate (take.frameRate);
    // Master, current and timecode speed all carry the same rate.
    addText (speed, "MASTER_SPEED", rate);
    addText (speed, "CURRENT_SPEED", rate);
    addText (speed, "TIMECODE_RATE", rate);
    // Without timecode the flag is "NDF".
    addText (speed, "TIMECODE_FLAG", take.timecode ? take.timecode->flag() : juce::String ("NDF"));
    addText (speed, "FILE_SAMPLE_RATE", juce::String (take.sampleRate));
    addText (speed, "AUDIO_BIT_DEPTH", juce::String (RecordingFormat::bitsPerSample));
    addText (speed, "DIGITIZER_SAMPLE_RATE", juce::String (take.sampleRate));
    // The time stamp repeats the bext time reference, split the same way as under BEXT below.
    addText (speed, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI", high32 (timeReference));
    addText (speed, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", low32 (timeReference));
    addText (speed, "TIMESTAMP_SAMPLE_RATE", juce::String (take.sampleRate));

    auto& trackList = *root.createNewChildElement ("TRACK_LIST");
    addText (trackList, "TRACK_COUNT", "1");
    auto& entry = *trackList.createNewChildElement ("TRACK");
    // The zero-based slot becomes a one-based channel index; the file holds one track, interleave
    // index 1.
    addText (entry, "CHANNEL_INDEX", juce::String (track.slot + 1));
    addText (entry, "INTERLEAVE_INDEX", "1");
    addText (entry, "NAME", track.name);

    auto& history = *root.createNewChildElement ("HISTORY");
    addText (history, "ORIGINAL_FILENAME", fileName);

    auto& bext = *root.createNewChildElement ("BEXT");
    addText (bext, "BWF_TIME_REFERENCE_LOW", low32 (timeReference));
    addText (bext, "BWF_TIME_REFERENCE_HIGH", high32 (timeReference));

    const auto user = "INPUT_CHANNEL=" + juce::String (track.inputChannel + 1);
    // USER always names the one-based input; a take with timecode adds START_TIMECODE for this
    // file's first sample on a second line after CRLF.
    addText (root, "USER", take.timecode ? user + "\r\nSTART_TIMECODE=" + take.startTimecode (timeReference) : user);

    const auto text = root.toString();
    // The block holds the UTF-8 bytes without a terminating zero.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
