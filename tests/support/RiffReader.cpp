// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RiffReader.h"

RiffFile RiffFile::read (const juce::File& file)
{
    RiffFile riff;
    juce::FileInputStream in (file);
    const auto length = file.getSize();
    char id[5] = {};

    if (! in.openedOk() || in.read (id, 4) != 4)
    {
        riff.problem = "cannot read";
        return riff;
    }

    const juce::String form (id);
    riff.rf64 = form == "RF64";
    riff.riffSize = (juce::uint32) in.readInt();
    in.read (id, 4);

    if ((form != "RIFF" && ! riff.rf64) || juce::String (id) != "WAVE")
        riff.problem = "not a RIFF or RF64 WAVE file";

    juce::int64 dataSize = -1;

    while (riff.problem.isEmpty() && in.getPosition() + 8 <= length)
    {
        in.read (id, 4);
        Chunk chunk;
        chunk.id = juce::String (id);
        chunk.size = (juce::uint32) in.readInt();
        chunk.offset = in.getPosition();

        if (chunk.id == "data" && riff.rf64)
            chunk.size = dataSize;

        if (chunk.offset + chunk.size > length)
        {
            riff.problem = chunk.id + " runs past the end";
            break;
        }

        if (chunk.id != "data")
            in.readIntoMemoryBlock (chunk.body, (ssize_t) chunk.size);

        if (chunk.id == "ds64")
        {
            juce::MemoryInputStream ds64 (chunk.body, false);
            riff.riffSize = ds64.readInt64();
            dataSize = ds64.readInt64();
        }

        in.setPosition (chunk.offset + chunk.size + (chunk.size & 1));
        riff.chunks.push_back (std::move (chunk));
    }

    if (riff.problem.isEmpty() && riff.riffSize != length - 8)
        riff.problem = "RIFF size " + juce::String (riff.riffSize) + " for a file of " + juce::String (length) + " bytes";

    if (riff.problem.isEmpty() && in.getPosition() != length)
        riff.problem = "bytes after the last chunk";

    return riff;
}

const RiffFile::Chunk* RiffFile::find (const char* wanted) const
{
    for (const auto& chunk : chunks)
        if (chunk.id == wanted)
            return &chunk;

    return nullptr;
}

std::vector<RiffFile::CuePoint> RiffFile::cuePoints() const
{
    std::vector<CuePoint> points;
    const auto* cue = find ("cue ");

    if (cue == nullptr)
        return points;

    juce::MemoryInputStream in (cue->body, false);

    for (int n = in.readInt(); n > 0 && ! in.isExhausted(); --n)
    {
        CuePoint point;
        point.id = (juce::uint32) in.readInt();
        in.skipNextBytes (16);
        point.position = (juce::uint32) in.readInt();
        points.push_back (point);
    }

    for (const auto& chunk : chunks)
    {
        if (chunk.id != "LIST" || chunk.body.getSize() < 4 || memcmp (chunk.body.getData(), "adtl", 4) != 0)
            continue;

        juce::MemoryInputStream list (chunk.body, false);
        list.skipNextBytes (4);

        while (list.getNumBytesRemaining() >= 8)
        {
            char sub[5] = {};
            list.read (sub, 4);
            const auto size = (juce::uint32) list.readInt();
            juce::MemoryBlock body;
            list.readIntoMemoryBlock (body, (ssize_t) size);
            list.skipNextBytes (size & 1);

            if (juce::String (sub) == "labl" && size >= 4)
                for (auto& point : points)
                    if (point.id == juce::ByteOrder::littleEndianInt (body.getData()))
                    {
                        const auto* text = static_cast<const char*> (body.getData()) + 4;
                        point.label = juce::String::fromUTF8 (text, (int) strnlen (text, size - 4));
                    }
        }
    }

    return points;
}
