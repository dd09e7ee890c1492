// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RiffReader.h"
#include "engine/wav/RiffChunks.h"

// Reads the header, walks the chunks and records the first problem found; chunks read before the
// problem stay in the list.
RiffFile RiffFile::read (const juce::File& file)
{
    RiffFile riff;
    juce::FileInputStream in (file);
    const auto length = file.getSize();

    if (! in.openedOk())
    {
        riff.problem = "cannot read";
        return riff;
    }

    const auto head = RiffChunks::readHead (in);
    riff.rf64 = head.rf64;
    riff.riffSize = head.riffSize;

    // A non-WAVE head sets problem, so the chunk loop never runs.
    if (! head.wave)
        riff.problem = "not a RIFF or RF64 WAVE file";

    // end starts just past the header and always points past the last chunk read, including its
    // pad byte.
    juce::int64 dataSize = -1, end = RiffChunks::headSize;

    // The loop stops at the first problem or when chunkAt finds no further chunk at end.
    for (auto found = RiffChunks::chunkAt (in, end); riff.problem.isEmpty() && found.has_value(); found = RiffChunks::chunkAt (in, end))
    {
        Chunk chunk;
        chunk.id = juce::String (found->id, 4);
        chunk.offset = found->body();
        // In RF64 the data size comes from ds64, which must come first; if ds64 has not been read,
        // dataSize is still -1.
        chunk.size = chunk.id == "data" && riff.rf64 ? dataSize : found->size;

        if (chunk.offset + chunk.size > length)
        {
            riff.problem = chunk.id + " runs past the end";
            break;
        }

        // The data body is never loaded, only its offset and size; every other chunk is read in
        // full.
        if (chunk.id != "data")
        {
            in.setPosition (chunk.offset);
            in.readIntoMemoryBlock (chunk.body, (ssize_t) chunk.size);
        }

        if (chunk.id == "ds64")
        {
            juce::MemoryInputStream ds64 (chunk.body, false);
            // ds64 begins with the 64-bit RIFF size and then the 64-bit data size, both
            // little-endian.
            riff.riffSize = ds64.readInt64();
            dataSize = ds64.readInt64();
        }

        // A chunk of odd size is followed by a pad byte: a 5-byte body at offset 100 puts the next
        // chunk at 106.
        end = chunk.offset + chunk.size + (chunk.size & 1);
        riff.chunks.push_back (std::move (chunk));
    }

    // The RIFF size counts everything after its own 8-byte id and size field.
    if (riff.problem.isEmpty() && riff.riffSize != length - 8)
        riff.problem = "RIFF size " + juce::String (riff.riffSize) + " for a file of " + juce::String (length) + " bytes";

    // The last chunk must end exactly at the end of the file.
    if (riff.problem.isEmpty() && end != length)
        riff.problem = "bytes after the last chunk";

    return riff;
}

// Returns the first chunk with that id, or null; the pointer stays valid while chunks is
// unchanged.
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

    // The cue chunk holds a count, then 24-byte entries; the loop also stops if the body runs out
    // before the count is reached.
    for (int n = in.readInt(); n > 0 && ! in.isExhausted(); --n)
    {
        CuePoint point;
        point.id = (juce::uint32) in.readInt();
        // Skips the four fields between the id and the last one, which is taken as the position.
        in.skipNextBytes (16);
        point.position = (juce::uint32) in.readInt();
        points.push_back (point);
    }

    for (const auto& chunk : chunks)
    {
        // Only LIST chunks of type "adtl" hold the labels.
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
            // Sub-chunks of odd size are padded, as top-level chunks are.
            list.skipNextBytes (size & 1);

            // A labl body is a cue id followed by text; the label goes to every point with that
            // id.
            if (juce::String (sub) == "labl" && size >= 4)
                for (auto& point : points)
                    if (point.id == juce::ByteOrder::littleEndianInt (body.getData()))
                    {
                        const auto* text = static_cast<const char*> (body.getData()) + 4;
                        // strnlen stops at the end of the body, so a label without a terminating
                        // zero is still cut there.
                        point.label = juce::String::fromUTF8 (text, (int) strnlen (text, size - 4));
                    }
        }
    }

    return points;
}
