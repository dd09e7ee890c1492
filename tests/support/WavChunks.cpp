// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
//   molvane_wav_chunks cues FILE    one line per cue point: "<id> <position> <label>"
//   molvane_wav_chunks ixml FILE    the iXML chunk's text
// Reads a wave file's chunks with our own RIFF reader (not JUCE's wave
// reader), for the end-to-end scripts; exits 1 when the file's structure is
// not sound or the chunk is missing.
#include "RiffReader.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const juce::String mode (argv[1]);
    const auto riff = RiffFile::read (juce::File (juce::String (juce::CharPointer_UTF8 (argv[2]))));

    if (riff.problem.isNotEmpty())
    {
        std::fprintf (stderr, "%s: %s\n", argv[2], riff.problem.toRawUTF8());
        return 1;
    }

    if (mode == "cues")
    {
        for (const auto& point : riff.cuePoints())
            std::printf ("%u %u %s\n", point.id, point.position, point.label.toRawUTF8());

        return 0;
    }

    if (const auto* ixml = riff.find ("iXML"); mode == "ixml" && ixml != nullptr)
    {
        std::fwrite (ixml->body.getData(), 1, ixml->body.getSize(), stdout);
        return 0;
    }

    return 1;
}
