// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AllMetersPanel.h"
#include "TrackStrip.h"
#include "engine/RecorderEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The screen on which a loaded project is recorded: header, transport row with
    the 10 Hz status readout, tool row, and the track strips or the meter bridge.

    Owns the session's engine and registers it with the device manager for its
    whole life. Every child has its member name as component ID. Message thread only, including the remote controls' calls of
    triggerRecord, triggerStop and refreshArming (they post them there).
*/
class RecorderComponent final : public juce::Component,
                                private juce::Timer,
                                private juce::ChangeListener
{
public:
    explicit RecorderComponent (juce::AudioDeviceManager& deviceManager);
    ~RecorderComponent() override;

    void loadProject (const ProjectDef& project);

    /** Starts a recording after the free-space checks (refused below 10 minutes,
        warned below 8 hours at the armed count). */
    void triggerRecord();
    void triggerStop();
    void refreshArming();
    void armAll (bool armed);

    void cycleSplitMode();
    double zoomToSeconds (float zoom) const;
    juce::int64 estimatedBytesPerSecond() const;

    static void formatTime (double seconds, juce::String& out);
    static juce::String formatRemainingTime (double seconds);
    static juce::String formatBytes (juce::int64 bytes);

    /** What the safety status reads from the engine and the disk in one tick. */
    struct SafetyInputs
    {
        juce::int64 droppedSamples = 0;
        int writeErrors = 0;
        float maxRingFill = 0.0f;
        juce::int64 freeBytes = 0;
        juce::int64 bytesPerSecond = 0;
        bool recording = false;
        int segmentIndex = 1;
    };

    /** The most urgent problem first: write errors, drops, buffer, disk time left,
        then the split part while recording, else "OK". */
    static std::pair<juce::String, juce::Colour> safetyStatusFor (const SafetyInputs& inputs);
    static void showRecordingHelp();

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onBackToEditor;
    std::function<void (const juce::String& host, int receivePort, int sendPort)> onOscSettingsChanged;
    juce::String oscHost { "127.0.0.1" };
    int oscReceivePort = 8000;
    int oscSendPort = 9001;

    /** The folder of the next recording; created only when a recording starts. */
    void setOutputDirectory (const juce::File& folder);
    const juce::File& getOutputDirectory() const noexcept { return outputDirectory; }

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void buildTrackList();
    void updateViewMode();
    void updateSplitButton();
    void applyZoom();
    void updateTransportButton();
    void updateSafetyStatus();
    void chooseOutputDir();
    void showOscSettings();
    void applyOscSettings (const juce::String& host, int receivePort, int sendPort);
    void showDeviceDialog();

    juce::AudioDeviceManager& deviceManager;

public:
    RecorderEngine engine;

private:
    AllMetersPanel allMetersPanel { engine };
    juce::Label titleLabel, projectLabel;
    juce::TextButton editButton, deviceButton, outputButton, oscButton, helpButton, recButton;
    juce::Label timeLabel, bytesLabel, transportLabel, statusLabel;
    juce::TextButton armAllButton, disarmAllButton, viewButton, splitButton;
    juce::Label zoomLabel;
    juce::Slider zoomSlider;
    juce::Label zoomValueLabel;
    juce::Viewport viewport;
    juce::Component trackList;
    juce::OwnedArray<TrackStrip> strips;
    bool showingMeters = false;
    juce::File outputDirectory;
    std::unique_ptr<juce::FileChooser> fileChooser;
    float zoom = 1.0f;
    int splitMinutes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
