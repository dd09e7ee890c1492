// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavRecovery.h"
#include "BextFields.h"
#include "RiffChunks.h"

namespace
{
/** Where the header keeps what recovery changes, as found in the file. */
struct Layout
{
    bool rf64 = false;
    juce::int64 ds64Body = -1; // RF64: riff size, then data size, 64 bits each
    juce::int64 dataHeader = -1; // the data chunk's ID
    juce::int64 declaredData = 0; // bytes the header counts
    juce::int64 declaredRiff = 0; // the RIFF size the header says (RF64: ds64's)
    int blockAlign = 0;
    double sampleRate = 0.0;
    bool ours = false; // its bext names this program as the originator

    juce::int64 dataStart() const noexcept { return dataHeader + 8; }
    juce::int64 countedEnd() const noexcept { return dataStart() + declaredData + (declaredData & 1); }
};

bool namesUs (juce::FileInputStream& in, juce::int64 bextBody)
{
    char originator[BextFields::originatorBytes + 1] = {};
    return in.setPosition (bextBody + BextFields::originatorOffset) && in.read (originator, BextFields::originatorBytes) == BextFields::originatorBytes
           && juce::String (originator) == BextFields::originator;
}

// The chunks from the start up to the data chunk.
bool readLayout (juce::FileInputStream& in, Layout& layout)
{
    const auto head = RiffChunks::readHead (in);

    if (! head.wave)
        return false;

    layout.rf64 = head.rf64;
    layout.declaredRiff = head.riffSize;
    juce::int64 ds64Data = -1;

    for (auto chunk = RiffChunks::chunkAt (in, RiffChunks::headSize); chunk.has_value(); chunk = RiffChunks::chunkAt (in, chunk->next()))
    {
        if (chunk->is ("ds64") && chunk->size >= 16)
        {
            layout.ds64Body = chunk->body();
            in.setPosition (chunk->body());
            layout.declaredRiff = in.readInt64();
            ds64Data = in.readInt64();
        }
        else if (chunk->is ("bext"))
        {
            layout.ours = namesUs (in, chunk->body());
        }
        else if (chunk->is ("fmt ") && chunk->size >= 16)
        {
            in.setPosition (chunk->body() + 4);
            layout.sampleRate = (double) (juce::uint32) in.readInt();
            in.setPosition (chunk->body() + 12);
            layout.blockAlign = (int) (juce::uint16) in.readShort();
        }
        else if (chunk->is ("data"))
        {
            layout.dataHeader = chunk->header;
            layout.declaredData = layout.rf64 ? ds64Data : chunk->size;
            return layout.blockAlign > 0 && layout.declaredData >= 0 && (! layout.rf64 || layout.ds64Body > 0);
        }
    }

    return false;
}

// A closed file's chunks begin right after its counted data (or, in a file
// of another making, where the pad byte would be).
bool chunkFollows (juce::FileInputStream& in, const Layout& layout)
{
    const auto isChunk = [&in] (juce::int64 at)
    {
        const auto chunk = RiffChunks::chunkAt (in, at);
        return chunk.has_value() && chunk->hasKnownId();
    };

    return isChunk (layout.countedEnd()) || isChunk (layout.dataStart() + layout.declaredData);
}

// What follows the counted data is whole chunks up to the end of the file.
bool onlyChunksFollow (juce::FileInputStream& in, juce::int64 from)
{
    const auto length = in.getTotalLength();

    if (from >= length)
        return true;

    for (auto chunk = RiffChunks::chunkAt (in, from); chunk.has_value() && chunk->hasPlausibleId(); chunk = RiffChunks::chunkAt (in, chunk->next()))
        if (chunk->next() == length)
            return true;

    return false;
}

// The RIFF size and the data size; the data size stays when `dataBytes` is negative.
bool writeSizes (const juce::File& file, const Layout& layout, juce::int64 riffSize, juce::int64 dataBytes)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    bool ok = true;

    if (layout.rf64)
        ok = out.setPosition (layout.ds64Body) && out.writeInt64 (riffSize) && (dataBytes < 0 || out.writeInt64 (dataBytes));
    else
        ok = out.setPosition (4) && out.writeInt ((int) (juce::uint32) riffSize)
             && (dataBytes < 0 || (out.setPosition (layout.dataHeader + 4) && out.writeInt ((int) (juce::uint32) dataBytes)));

    out.flush();
    return ok && ! out.getStatus().failed();
}

// A closed file whose chunks are whole up to its end comes to count them.
WavRecovery::Result countChunks (const juce::File& file, juce::FileInputStream& in, const Layout& layout)
{
    const auto length = in.getTotalLength();
    const WavRecovery::Result unchanged { true, 0, false, layout.sampleRate };

    if (layout.declaredRiff == length - 8 || ! onlyChunksFollow (in, layout.countedEnd())
        || (! layout.rf64 && length - 8 > RiffChunks::largestRiffSize))
        return unchanged;

    if (! writeSizes (file, layout, length - 8, -1))
        return unchanged;

    return { true, 0, true, layout.sampleRate };
}
} // namespace

WavRecovery::Result WavRecovery::recover (const juce::File& file)
{
    Layout layout;
    juce::int64 complete = 0;

    {
        juce::FileInputStream in (file);

        if (! in.openedOk() || ! readLayout (in, layout))
            return {};

        const Result unchanged { true, 0, false, layout.sampleRate };

        if (! layout.ours)
            return unchanged;

        if (chunkFollows (in, layout))
            return countChunks (file, in, layout);

        const auto available = in.getTotalLength() - layout.dataStart();
        complete = available / layout.blockAlign * layout.blockAlign;

        if (! layout.rf64)
            complete = juce::jmin (complete, (RiffChunks::largestRiffSize + 8 - layout.dataStart() - 1) / layout.blockAlign * layout.blockAlign);

        if (complete <= layout.declaredData)
            return unchanged;
    }

    if (! writeSizes (file, layout, layout.dataStart() + complete + (complete & 1) - 8, complete))
        return { true, 0, false, layout.sampleRate };

    return { true, (complete - layout.declaredData) / layout.blockAlign, false, layout.sampleRate };
}
