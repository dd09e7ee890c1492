// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavRecovery.h"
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
    int blockAlign = 0;
    double sampleRate = 0.0;
};

// The chunks from the start up to the data chunk.
bool readLayout (juce::FileInputStream& in, Layout& layout)
{
    const auto head = RiffChunks::readHead (in);

    if (! head.wave)
        return false;

    layout.rf64 = head.rf64;
    juce::int64 ds64Data = -1;

    for (auto chunk = RiffChunks::chunkAt (in, RiffChunks::headSize); chunk.has_value(); chunk = RiffChunks::chunkAt (in, chunk->next()))
    {
        if (chunk->is ("ds64") && chunk->size >= 16)
        {
            layout.ds64Body = chunk->body();
            in.setPosition (chunk->body() + 8); // after the riff size
            ds64Data = in.readInt64();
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

// A closed file may have chunks after its data (iXML, markers): then what
// follows the counted data is whole chunks up to the end of the file.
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

bool writeSizes (const juce::File& file, const Layout& layout, juce::int64 dataBytes)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    const auto dataStart = layout.dataHeader + 8;
    const auto riffSize = dataStart + dataBytes + (dataBytes & 1) - 8;
    bool ok = true;

    if (layout.rf64)
    {
        ok = out.setPosition (layout.ds64Body) && out.writeInt64 (riffSize) && out.writeInt64 (dataBytes);
    }
    else
    {
        ok = out.setPosition (4) && out.writeInt ((int) (juce::uint32) riffSize)
             && out.setPosition (layout.dataHeader + 4) && out.writeInt ((int) (juce::uint32) dataBytes);
    }

    out.flush();
    return ok && ! out.getStatus().failed();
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

        const auto dataStart = layout.dataHeader + 8;
        const auto available = in.getTotalLength() - dataStart;
        complete = available / layout.blockAlign * layout.blockAlign;

        if (! layout.rf64)
            complete = juce::jmin (complete, (RiffChunks::largestRiffSize + 8 - dataStart - 1) / layout.blockAlign * layout.blockAlign);

        const auto counted = dataStart + layout.declaredData + (layout.declaredData & 1);

        if (complete <= layout.declaredData || onlyChunksFollow (in, counted))
            return { true, 0, layout.sampleRate };
    }

    if (! writeSizes (file, layout, complete))
        return { true, 0, layout.sampleRate };

    return { true, (complete - layout.declaredData) / layout.blockAlign, layout.sampleRate };
}
