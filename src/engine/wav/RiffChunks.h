// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** How RIFF and RF64 wave files are laid out, in one place for everything here
    that reads them (recovery, the appending of chunks to a closed file, the
    tests' reader): a 12-byte head ("RIFF" or "RF64", a 32-bit size, "WAVE"),
    then chunks, each a 4-byte ID, a 32-bit little-endian size and a body
    padded to an even length. Reads a stream; any thread.
*/
namespace RiffChunks
{
/** The most a 32-bit size (the form's, or a chunk's) can count; past it a
    file is RF64. */
constexpr juce::int64 largestRiffSize = 0xffffffffLL;

/** Where the first chunk begins. */
constexpr juce::int64 headSize = 12;

struct Head
{
    bool wave = false; // a RIFF or RF64 WAVE form
    bool rf64 = false;
    juce::int64 riffSize = 0; // as the head says (RF64 keeps its own in ds64)
};

struct Chunk
{
    char id[4] = {};
    juce::int64 header = 0; // where its ID is
    juce::int64 size = 0; // of its body, as its header says

    juce::int64 body() const noexcept { return header + 8; }
    juce::int64 next() const noexcept { return body() + size + (size & 1); }
    bool is (const char* wanted) const noexcept { return std::memcmp (id, wanted, 4) == 0; }

    /** Every byte of the ID printable ASCII, as in every chunk ID. */
    bool hasPlausibleId() const noexcept;

    /** The ID of a chunk wave files carry (iXML, cue , LIST, JUNK, id3 ...):
        where samples are expected, such an ID is not audio. */
    bool hasKnownId() const noexcept;
};

/** The head, read from the stream's start. */
Head readHead (juce::InputStream& in);

/** The chunk whose header is at `position`; nothing when its header does
    not fit before the end of the stream. */
std::optional<Chunk> chunkAt (juce::InputStream& in, juce::int64 position);
} // namespace RiffChunks
