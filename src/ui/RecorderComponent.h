// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AllMetersPanel.h"
#include "TrackStrip.h"
#include "session/RecorderSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The screen on which a session is recorded: header, transport row with the
    10 Hz status readout, tool row, and the track strips or the meter bridge.

    It presents the session and hands the user's actions to it; what a start
    answers (a refusal or a warning) it shows in a message box, whoever asked
    for the start. Every child has its member name as component ID. Message
    thread only; the session must outlive it.
*/
class RecorderComponent final : public juce::Component,
                                private juce::Timer,
                                private RecorderSession::Listener
{
public:
    explicit RecorderComponent (RecorderSession& session);
    ~RecorderComponent() override;

    double zoomToSeconds (float zoom) const;
    static void showRecordingHelp();

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onBackToEditor;

private:
    void timerCallback() override;

    void transportChanged() override;
    void startAnswered (const StartAnswer& answer) override;
    void armingChanged() override;
    void tracksChanged() override;
    void takeSettingsChanged() override;
    void remoteSettingsChanged() override;

    void setUpChildren();
    void setUpActions();
    void setUpZoom();
    void setUpViewport();

    void buildTrackList();
    void updateViewMode();
    void updateSplitButton();
    void updateOscButton();
    void applyZoom();
    void updateTransportButton();
    void updateSafetyStatus();
    void chooseOutputDir();
    void showOscSettings();
    void showDeviceDialog();

    RecorderSession& session;
    RecorderEngine& engine;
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
    std::unique_ptr<juce::FileChooser> fileChooser;
    float zoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
