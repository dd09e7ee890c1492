// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecorderEngine.h"

/** What the meters, the waveform lanes and the level feedback read, 30 times a
    second, straight from the engine: every track's levels, its overs, its
    waveform overview, name, arming and input. It can change nothing. A small value
    that refers to an engine, which must outlive it.

    Threads: levels, names and arming on any thread (relaxed and acquire
    loads, see RecorderEngine); the waveform's columns, hasInput and areLive
    on the message thread.
*/
class LevelsView final
{
public:
    explicit LevelsView (const RecorderEngine& e) noexcept : engine (&e) {}

    int trackCount() const { return engine->trackCount(); }
    float ppm (int slot) const { return engine->getPPMLevel (slot); }
    float vu (int slot) const { return engine->getVULevel (slot); }
    const WaveformBuffer* waveform (int slot) const { return engine->getWaveformBuffer (slot); }
    juce::String name (int slot) const { return engine->getTrackName (slot); }
    bool isArmed (int slot) const { return engine->isArmed (slot); }
    bool hasInput (int slot) const { return engine->hasInput (slot); }
    int inputChannel (int slot) const { return engine->inputChannelOf (slot); }
    bool isOver (int slot) const { return engine->oversOf (slot) > 0; }
    bool areLive() const { return engine->areLevelsLive(); }

    /** Why levels are not live: the device is gone, or it delivers nothing. */
    const char* whyNotLive() const { return engine->isDeviceRunning() ? "NO AUDIO" : "NO DEVICE"; }
    double sampleRate() const noexcept { return engine->getSampleRate(); }

private:
    const RecorderEngine* engine;
};
