// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** Checks a take of the test signal: the files "<stem>_Track_NN.wav" (NN = 01 ..)
    in `folder`, track t carrying channel t. Each must be mono 24-bit and equal the
    signal sample for sample, all from the same frame and of the same length.
    Returns the number of samples per file, or -1 with `problem` set. */
juce::int64 checkTake (const juce::File& folder, int tracks, juce::String& problem);

/** A track's files laid out on the take's time line, up to the end of the last:
    each file's samples at the positions from its time reference on. Positions
    no file covers hold nothing; `overlaps` is set when two files claim one. */
std::vector<std::optional<int>> trackTimeline (const juce::Array<juce::File>& files, bool& overlaps);

/** Expects the same file names in both folders, each with the same bytes. */
void expectIdenticalFolders (const juce::File& a, const juce::File& b);
