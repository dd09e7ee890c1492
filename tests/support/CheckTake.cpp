// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
//   molvane_check_take FOLDER TRACKS
// Checks a take of the test signal (see checkTake); prints what it found and
// exits 0 only if every file is exact.
#include "TakeCheck.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    juce::String problem;
    const auto samples = checkTake (juce::File (juce::String (argv[1])), juce::String (argv[2]).getIntValue(), problem);

    if (samples < 0)
    {
        std::printf ("take check failed: %s\n", problem.toRawUTF8());
        return 1;
    }

    std::printf ("take check passed: %s files of %lld samples, each equal to its channel\n", argv[2], (long long) samples);
    return 0;
}
