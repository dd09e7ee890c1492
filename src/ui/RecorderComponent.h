// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AllMetersPanel.h"
#include "ClickGuard.h"
#include "ConditionsView.h"
#include "NoticeLabel.h"
#include "TakeStateView.h"
#include "TrackStrip.h"
#include "session/RecorderSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The screen on which a session is recorded: header with the output folder
    and its room; transport row with the state block (TakeStateView, scaled
    with the window so that it reads from across the room), REC/STOP and
    MARK, the time of day and the take's start, and a notice (after a take,
    what was written where, with OPEN FOLDER); every safety condition at once
    (ConditionsView); tool row with the lock and the device's rate and inputs;
    and the track strips or the meter bridge.

    It shows the session's picture (time, bytes, transport, safety and
    mirror status, drawn when the session says it has a new one) and hands
    the user's actions to it as commands from the screen or the keyboard,
    showing what the session refuses. Nothing it
    shows during a take takes the input away from STOP: what a start answers (a
    refusal or a warning), whoever asked for it, appears as the notice, and its
    tool windows are not modal. No button takes the keyboard focus, so no key
    presses REC or STOP (the screen itself has the focus, for the M key that
    drops a marker); a click on REC/STOP right after it changed is ignored
    (ClickGuard). While the session is locked, it stops no take and
    changes no arming. Every child has its member name as component ID.
    Message thread only; the session must outlive it.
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

    /** Runs `next` at once when no take runs. During a take it asks first
        (StopConfirmation, "Stop the recording and <whatNext>?") and runs `next`
        only on "Stop recording"; while locked it only says that the screen is
        locked. `next` is what ends the take, and may destroy this screen. */
    void askToStopThen (const juce::String& whatNext, std::function<void()> next);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** M drops a marker during a take. */
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    std::function<void()> onBackToEditor;

private:
    void timerCallback() override;

    void transportChanged() override;
    void startAnswered (const StartAnswer& answer) override;
    void armingChanged() override;
    void tracksChanged() override;
    void takeSettingsChanged() override;
    void remoteSettingsChanged() override;
    void lockChanged() override;
    void markersChanged() override;
    void takesRecovered (const juce::StringArray& lines) override;
    void pictureChanged() override;
    void takeWritten() override;
    void updateClearOversButton (const SessionSnapshot& picture);
    void updateClock();
    void updateTimecode (const SessionSnapshot::Timecode& timecode);
    juce::Rectangle<int> layOutTransport (juce::Rectangle<int> area);

    void setUpChildren();
    void setUpActions();
    void setUpZoom();
    void setUpViewport();

    void buildTrackList();
    void updateViewMode();
    void updateSplitButtons();
    void updateOscButton();
    void updatePhoneButton();
    void applyZoom();
    void updateTransportButton();
    void updateOutputLabel (const SessionSnapshot& picture);
    void updateMirrorLabel (const SessionSnapshot& picture);
    void updateDeviceLabel();
    void updateLockButton();
    void recClicked();
    void askToRecordWithoutTheDrive (const SessionSnapshot& picture);
    void execute (const RecorderCommand& command);
    void updateMarkButton();
    void takeKeyboardFocus();
    void chooseOutputDir();
    void chooseMirrorDir();
    void showOscSettings();
    void showPhoneSettings();
    void showDeviceDialog();

    RecorderSession& session;
    const LevelsView levels;
    AllMetersPanel allMetersPanel { levels };
    juce::Label titleLabel, projectLabel;
    juce::TextButton editButton, deviceButton, outputButton, mirrorButton, oscButton, phoneButton, helpButton, recButton, markButton, openFolderButton;
    juce::Label outputLabel, mirrorLabel;
    TakeStateView stateView;
    juce::Label clockLabel, timecodeLabel, timecodeStateLabel, takeStartLabel, bytesLabel;
    bool showingTimecode = false; // the project's takes are stamped from LTC
    ConditionsView conditionsView;
    NoticeLabel noticeLabel;
    juce::TextButton armAllButton, disarmAllButton, viewButton, splitButton, preRecordButton, lockButton, clearOversButton;
    juce::Label deviceLabel;
    juce::Label zoomLabel;
    juce::Slider zoomSlider;
    juce::Label zoomValueLabel;
    juce::Viewport viewport;
    juce::Component trackList;
    juce::OwnedArray<TrackStrip> strips;
    bool showingMeters = false;
    float zoom = 1.0f;
    ClickGuard recGuard;
    bool showsStop = false; // what recButton shows, for recGuard
    bool phonePageWasTaken = false; // so that a page that cannot be served is told once
    juce::File writtenFolder; // of the last take written: what OPEN FOLDER opens
    juce::Component::SafePointer<juce::Component> confirmation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
