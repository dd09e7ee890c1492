// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "SpawnedProgram.h"

#include <cstdlib>
#include <string>

WavContents readWav (const juce::File& file)
{
    WavContents result;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return result;

    result.opened = true;
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = reader->bitsPerSample;
    result.numChannels = reader->numChannels;
    result.metadata = reader->metadataValues;
    result.samples.resize ((size_t) reader->lengthInSamples);

    int* channels[] = { result.samples.data(), nullptr };
    reader->read (channels, 1, 0, (int) reader->lengthInSamples, false);

    for (auto& s : result.samples)
        s >>= 8; // the reader left-justifies into 32 bits

    return result;
}

juce::String runProgram (const juce::StringArray& arguments, int timeoutMs)
{
    SpawnedProgram program (arguments);
    return program.started() ? program.readOutput (timeoutMs) : juce::String();
}

// mkdtemp: tests run side by side, and a name merely not taken yet could be
// taken by another test before this one makes the folder; both would then
// write into one folder.
TempFolder::TempFolder()
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("molvane-test-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (path.data()) != nullptr)
        folder = juce::File (path);
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

juce::Array<juce::File> TempFolder::wavFiles() const
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    files.sort();
    return files;
}

juce::String settledText (const juce::File& file)
{
    constexpr int stillMs = 60;
    juce::int64 size = -1;

    for (int waited = 0, still = 0; waited < 5000 && still < stillMs; waited += 10)
    {
        juce::Thread::sleep (10);
        const auto now = file.existsAsFile() ? file.getSize() : -1;
        still = now >= 0 && now == size ? still + 10 : 0;
        size = now;
    }

    return file.loadFileAsString();
}
