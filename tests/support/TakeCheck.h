// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Checks a take of the test signal: the files "<stem>_Track_NN.wav" (NN = 01 ..)
    in `folder`, track t carrying channel t. Each must be mono 24-bit and equal the
    signal sample for sample, all from the same frame and of the same length.
    Returns the number of samples per file, or -1 with `problem` set. */
juce::int64 checkTake (const juce::File& folder, int tracks, juce::String& problem);
