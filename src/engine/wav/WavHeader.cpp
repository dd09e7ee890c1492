// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavHeader.h"
#include "RiffChunks.h"
#include "engine/RecordingFormat.h"
#include "platform/JuceCompat.h"

namespace
{
// The writer's layout before its first metadata chunk, 96 bytes in both
// forms. RIFF: "RIFF", size, "WAVE", a 52-byte "JUNK" chunk, a 16-byte "fmt ".
// RF64: "RF64", -1, "WAVE", a 28-byte "ds64" (RIFF size, data size, 12 zero
// bytes), a 40-byte extensible "fmt " that ends with the PCM sub-format.
constexpr size_t junkAt = 12;
constexpr juce::uint32 junkSize = 52;
constexpr size_t formatAt = 72;
constexpr juce::uint32 formatSize = 16;
constexpr size_t formatFieldsAt = formatAt + 10; // channels, rate, bytes a second, block, bits
constexpr size_t formatFieldsSize = 14;
constexpr size_t prefixSize = 96;
constexpr unsigned char pcmSubFormat[16] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

bool hasChunkAt (const juce::MemoryBlock& block, size_t offset, const char* id, juce::uint32 size)
{
    return block.getSize() >= offset + 8 && memcmp (static_cast<const char*> (block.getData()) + offset, id, 4) == 0
           && juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset + 4) == size;
}

template <typename Value>
void putLittleEndian (char* at, Value value)
{
    value = juce::ByteOrder::swapIfBigEndian (value);
    memcpy (at, &value, sizeof (value));
}

juce::MemoryBlock makeEmptyHeader (double sampleRate, const juce::StringPairArray& metadata)
{
    juce::MemoryBlock header;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (header, false);

    // The writer writes its header when made and again, the same, when destroyed.
    JuceCompat::createWavWriter (stream, sampleRate, RecordingFormat::bitsPerSample, metadata).reset();
    stream.reset();

    const bool expectedLayout = header.getSize() > prefixSize + 8 && hasChunkAt (header, junkAt, "JUNK", junkSize)
                                && hasChunkAt (header, formatAt, "fmt ", formatSize)
                                && memcmp (static_cast<const char*> (header.getData()) + header.getSize() - 8, "data", 4) == 0;
    jassert (expectedLayout); // a JUCE whose writer lays its header out otherwise
    return expectedLayout ? header : juce::MemoryBlock();
}
} // namespace

WavHeader::WavHeader (double sampleRate, const juce::StringPairArray& metadata)
    : empty (makeEmptyHeader (sampleRate, metadata))
{
}

// The writer's RIFF size grows by the data and its pad byte, in both forms;
// the RIFF form keeps its low 32 bits.
juce::MemoryBlock WavHeader::forSamples (juce::int64 numSamples) const
{
    jassert (isValid() && numSamples >= 0);
    const auto dataBytes = (juce::uint64) numSamples * RecordingFormat::bytesPerSample;
    const auto riffSize = juce::ByteOrder::littleEndianInt (static_cast<const char*> (empty.getData()) + 4) + dataBytes + (dataBytes & 1);

    if (dataBytes > (juce::uint64) RiffChunks::largestRiffSize)
        return rf64 (dataBytes, riffSize);

    juce::MemoryBlock header (empty);
    auto* bytes = static_cast<char*> (header.getData());
    putLittleEndian (bytes + 4, (juce::uint32) riffSize);
    putLittleEndian (bytes + header.getSize() - 4, (juce::uint32) dataBytes);
    return header;
}

juce::MemoryBlock WavHeader::rf64 (juce::uint64 dataBytes, juce::uint64 riffSize) const
{
    juce::MemoryBlock header (empty);
    auto* bytes = static_cast<char*> (header.getData());
    const auto* emptyBytes = static_cast<const char*> (empty.getData());

    memcpy (bytes, "RF64", 4);
    putLittleEndian (bytes + 4, (juce::uint32) 0xffffffff);
    memcpy (bytes + junkAt, "ds64", 4);
    putLittleEndian (bytes + junkAt + 4, (juce::uint32) 28);
    putLittleEndian (bytes + junkAt + 8, riffSize);
    putLittleEndian (bytes + junkAt + 16, dataBytes);
    memset (bytes + junkAt + 24, 0, 12);

    auto* format = bytes + junkAt + 36;
    memcpy (format, "fmt ", 4);
    putLittleEndian (format + 4, (juce::uint32) 40);
    putLittleEndian (format + 8, (juce::uint16) 0xfffe); // WAVE_FORMAT_EXTENSIBLE
    memcpy (format + 10, emptyBytes + formatFieldsAt, formatFieldsSize);
    putLittleEndian (format + 24, (juce::uint16) 22); // the extension's size
    memcpy (format + 26, emptyBytes + formatFieldsAt + formatFieldsSize - 2, 2); // valid bits: all
    putLittleEndian (format + 28, (juce::uint32) 0); // no speaker positions
    memcpy (format + 32, pcmSubFormat, sizeof (pcmSubFormat));
    jassert (format + 48 == bytes + prefixSize);

    putLittleEndian (bytes + header.getSize() - 4, (juce::uint32) 0xffffffff); // the data size is in ds64
    return header;
}
