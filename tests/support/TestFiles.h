// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** A WAV file as JUCE's reader sees it. */
struct WavContents
{
    bool opened = false;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    unsigned int numChannels = 0;
    std::vector<int> samples; // 24-bit values of channel 0
    juce::StringPairArray metadata;
};

WavContents readWav (const juce::File& file);

/** Runs a program, returns what it printed on stdout (empty if it could not run). */
juce::String runProgram (const juce::StringArray& arguments, int timeoutMs = 30000);

/** A take's text file (its log, its markers' sheet) once its thread has
    written what it was given: the file is there and has not grown for a
    moment (at most 5 s). */
juce::String settledText (const juce::File& file);

/** A fresh folder under the temp directory, deleted with everything in it. */
class TempFolder final
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& get() const noexcept { return folder; }
    juce::Array<juce::File> wavFiles() const;

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};
