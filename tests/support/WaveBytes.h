// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

/** The head of a mono 24-bit 48 kHz wave file, made byte by byte as a writer
    lays it out: "RIFF" or "RF64" with its size (RF64's in ds64, where RIFF has
    a JUNK chunk of the same size), with an `originator` a bext chunk
    (bextBytes more) naming it, "fmt ", and the data chunk's header for
    `dataBytes`. The data follows. */
constexpr int bextBytes = 8 + 602;

inline void writeWaveHead (juce::MemoryOutputStream& out, bool rf64, juce::int64 riffSize, juce::int64 dataBytes, const char* originator = nullptr)
{
    out.write (rf64 ? "RF64" : "RIFF", 4);
    out.writeInt (rf64 ? -1 : (int) riffSize);
    out.write ("WAVE", 4);
    out.write (rf64 ? "ds64" : "JUNK", 4);
    out.writeInt (28);
    out.writeInt64 (rf64 ? riffSize : 0);
    out.writeInt64 (rf64 ? dataBytes : 0);
    out.writeInt64 (rf64 ? dataBytes / 3 : 0); // samples
    out.writeInt (0);

    if (originator != nullptr)
    {
        juce::MemoryBlock bext (bextBytes - 8, true);
        std::strncpy (static_cast<char*> (bext.getData()) + 256, originator, 32);
        out.write ("bext", 4);
        out.writeInt ((int) bext.getSize());
        out << bext;
    }

    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (144000);
    out.writeShort (3);
    out.writeShort (24);
    out.write ("data", 4);
    out.writeInt (rf64 ? -1 : (int) dataBytes);
}
