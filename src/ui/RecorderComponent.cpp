// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderComponent.h"
#include "Dialogs.h"
#include "FileManager.h"
#include "FolderChooser.h"
#include "OscSettingsComponent.h"
#include "PhoneSettingsComponent.h"
#include "Question.h"
#include "RecordingHelp.h"
#include "RowLayout.h"
#include "StopConfirmation.h"
#include "TextFit.h"
#include "platform/JuceCompat.h"
#include "session/FolderIdentity.h"
#include "session/PhonePin.h"
#include "session/StatusText.h"

#include <algorithm>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
using StatusText::amber;
using StatusText::grey;
using StatusText::red;
// REC is red; STOP is light grey with black text (see updateTransportButton).
const juce::Colour recColour { 0xffdd2222 }, stopColour { 0xffe8e8e8 };
// The lock button's background while unlocked and while locked; locked also turns its text black.
const juce::Colour lockOff { 0xff2a2a2a }, lockOn { 0xffcc8a1e };

// The transport row's height: an eighth of the window, within these.
constexpr int transportLeast = 56, transportMost = 112;
constexpr int timecodeWidth = 210; // "HH:MM:SS:FF" at the clock's largest size

// Each label gets its member name as component ID, and its text is set without notifying
// listeners.
void setUpLabel (juce::Label& label, const juce::String& id, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setComponentID (id);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
}

// Gives the button its component ID, its text and its background and text colours.
void setUpButton (juce::TextButton& button, const juce::String& id, const juce::String& text, juce::Colour colour, juce::Colour textColour)
{
    button.setComponentID (id);
    button.setButtonText (text);
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::textColourOffId, textColour);
}

juce::Font mono (float height)
{
    return JuceCompat::monoFont (height);
}

// A millisecond counter from start-up rather than the time of day, so recGuard's timing is
// unaffected when the computer's clock is changed.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Whole kilohertz show no decimal and others show one: 48000 gives "48 kHz", while 44100 (44100 %
// 1000 = 100) gives "44.1 kHz".
juce::String kiloHertz (double rate)
{
    return juce::String (rate / 1000.0, juce::roundToInt (rate) % 1000 == 0 ? 0 : 1) + " kHz";
}
} // namespace

RecorderComponent::RecorderComponent (RecorderSession& s)
    : session (s), levels (s.levels())
{
    setUpChildren();
    setUpActions();
    setUpZoom();
    setUpViewport();

    // The listener goes on before recoverTakes, so a report of mended takes can reach
    // takesRecovered and the notice line.
    session.addListener (this);
    session.recoverTakes(); // a take the last run left open is mended and told
    projectLabel.setText (session.getProjectName(), juce::dontSendNotification);
    // Listener callbacks only come with later changes, so every button and label is filled once
    // here from the session's present state.
    updateSplitButtons();
    updateOscButton();
    updatePhoneButton();
    updateOutputLabel (*session.picture());
    updateClock();
    updateLockButton();
    updateMarkButton();
    buildTrackList();
    // Ten times a second the timer refreshes the device line, the output line and the clock, and
    // advances the notice's brief messages.
    startTimerHz (10);
    setWantsKeyboardFocus (true);
}

RecorderComponent::~RecorderComponent()
{
    // The timer stops and the listener is removed before the members go, so no callback reaches a
    // screen being destroyed.
    stopTimer();
    session.removeListener (this);
}

void RecorderComponent::setUpChildren()
{
    setUpLabel (titleLabel, "titleLabel", "MOLVANE", JuceCompat::font (15.0f, juce::Font::bold), juce::Colours::white);
    setUpLabel (projectLabel, "projectLabel", {}, JuceCompat::font (11.0f), grey);
    stateView.setComponentID ("stateView");
    conditionsView.setComponentID ("conditionsView");
    setUpLabel (clockLabel, "clockLabel", {}, mono (24.0f), juce::Colours::white);
    clockLabel.setTooltip ("Time of day, by this computer's clock");
    setUpLabel (timecodeLabel, "timecodeLabel", {}, mono (24.0f), juce::Colours::white);
    timecodeLabel.setTooltip ("The timecode the takes are stamped with: the LTC on the project's input, or counted on from its last frame");
    setUpLabel (timecodeStateLabel, "timecodeStateLabel", {}, JuceCompat::font (12.0f, juce::Font::bold), grey);
    setUpLabel (takeStartLabel, "takeStartLabel", {}, JuceCompat::font (12.0f), grey);
    setUpLabel (bytesLabel, "bytesLabel", {}, JuceCompat::font (12.0f), grey);
    setUpLabel (noticeLabel, "noticeLabel", {}, JuceCompat::font (11.0f, juce::Font::bold), amber);
    setUpLabel (outputLabel, "outputLabel", {}, JuceCompat::font (11.0f), grey);
    setUpLabel (mirrorLabel, "mirrorLabel", {}, JuceCompat::font (11.0f), grey);
    setUpLabel (deviceLabel, "deviceLabel", {}, JuceCompat::font (10.0f), grey);
    setUpLabel (zoomLabel, "zoomLabel", "ZOOM", JuceCompat::font (9.0f), grey);
    setUpLabel (zoomValueLabel, "zoomValueLabel", "10s", mono (10.0f), grey);

    setUpButton (editButton, "editButton", "< EDIT", juce::Colour (0xff1e1e2a), juce::Colour (0xff8888cc));
    setUpButton (deviceButton, "deviceButton", "DEVICE", juce::Colour (0xff2a2a2a), grey);
    setUpButton (outputButton, "outputButton", "OUTPUT", juce::Colour (0xff2a2a2a), grey);
    setUpButton (mirrorButton, "mirrorButton", "MIRROR", juce::Colour (0xff2a2a2a), grey);
    setUpButton (oscButton, "oscButton", "OSC", juce::Colour (0xff1a2a1a), juce::Colour (0xff66cc66));
    setUpButton (phoneButton, "phoneButton", "PHONE", juce::Colour (0xff1a2430), juce::Colour (0xff78b7dd));
    setUpButton (helpButton, "helpButton", "HELP", juce::Colour (0xff242424), juce::Colour (0xffcfcfcf));
    setUpButton (recButton, "recButton", "REC", recColour, juce::Colours::white);
    setUpButton (markButton, "markButton", "MARK", juce::Colour (0xff2a2a2a), amber);
    setUpButton (openFolderButton, "openFolderButton", "OPEN FOLDER", juce::Colour (0xff1a2630), juce::Colour (0xff78b7dd));
    openFolderButton.setTooltip ("Shows the last take's folder in the file manager");
    markButton.setTooltip ("Drops a marker at this moment of the take (key M)");
    setUpButton (armAllButton, "armAllButton", "ARM ALL", juce::Colour (0xff2a2a2a), grey);
    setUpButton (disarmAllButton, "disarmAllButton", "DISARM ALL", juce::Colour (0xff2a2a2a), grey);
    setUpButton (viewButton, "viewButton", "METERS", juce::Colour (0xff1a2630), juce::Colour (0xff78b7dd));
    setUpButton (splitButton, "splitButton", "SPLIT OFF", juce::Colour (0xff242018), juce::Colour (0xffddbb78));
    setUpButton (preRecordButton, "preRecordButton", "PRE OFF", juce::Colour (0xff242018), juce::Colour (0xffddbb78));
    setUpButton (lockButton, "lockButton", "LOCK", lockOff, grey);
    lockButton.setTooltip ("Record-safe: while locked, the mouse stops no take and changes no arming. Remote control still works.");
    setUpButton (clearOversButton, "clearOversButton", "CLEAR OVERS", juce::Colour (0xff2a2a2a), grey);
    clearOversButton.setTooltip ("Clears every track's OVER mark (a click on one mark clears that track's). The next take clears them too; the take's log keeps them.");

    // Nothing here takes the keyboard focus, so Return or Space never presses
    // the last button clicked.
    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &projectLabel, &editButton, &deviceButton, &outputButton, &mirrorButton, &oscButton, &phoneButton, &helpButton, &outputLabel, &mirrorLabel, &stateView, &recButton, &markButton, &clockLabel, &timecodeLabel, &timecodeStateLabel, &takeStartLabel, &bytesLabel, &noticeLabel, &openFolderButton, &conditionsView, &armAllButton, &disarmAllButton, &viewButton, &splitButton, &preRecordButton, &zoomLabel, &zoomSlider, &zoomValueLabel, &lockButton, &clearOversButton, &deviceLabel, &viewport })
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        // allMetersPanel is not added here; it becomes visible only as the viewport's viewed
        // component after METERS is pressed.
        addAndMakeVisible (child);
    }

    // OPEN FOLDER stays hidden until takeWritten has a folder with files to show.
    openFolderButton.setVisible (false);
}

void RecorderComponent::setUpActions()
{
    // A callback that may destroy this screen is the last thing it does.
    editButton.onClick = [this]
    { askToStopThen ("go back to the editor", onBackToEditor); };
    deviceButton.onClick = [this]
    { showDeviceDialog(); };
    outputButton.onClick = [this]
    { chooseOutputDir(); };
    mirrorButton.onClick = [this]
    { chooseMirrorDir(); };
    oscButton.onClick = [this]
    { showOscSettings(); };
    phoneButton.onClick = [this]
    { showPhoneSettings(); };
    // Needs no `this`, because showRecordingHelp is static.
    helpButton.onClick = []
    { showRecordingHelp(); };
    recButton.onClick = [this]
    { recClicked(); };
    markButton.onClick = [this]
    { execute (RecorderCommand::marker (RecorderCommand::Source::screen)); };
    openFolderButton.onClick = [this]
    {
        // writtenFolder is the folder takeWritten last stored; before any take it is still empty.
        if (! FileManager::open (writtenFolder))
            noticeLabel.showBrief ("The folder could not be opened: " + writtenFolder.getFullPathName(), amber);
    };
    armAllButton.onClick = [this]
    { execute (RecorderCommand::armAll (RecorderCommand::Source::screen, true)); };
    disarmAllButton.onClick = [this]
    { execute (RecorderCommand::armAll (RecorderCommand::Source::screen, false)); };
    // Asks for the opposite of the session's present lock, so the same button both locks and
    // unlocks.
    lockButton.onClick = [this]
    { execute (RecorderCommand::lock (RecorderCommand::Source::screen, ! session.isLocked())); };
    clearOversButton.onClick = [this]
    { execute (RecorderCommand::clearOvers (RecorderCommand::Source::screen)); };
    // A click on one track's OVER mark in the meters view clears only that slot's mark.
    allMetersPanel.onOverClicked = [this] (int slot)
    { execute (RecorderCommand::clearOvers (RecorderCommand::Source::screen, slot)); };
    viewButton.onClick = [this]
    {
        // Switches between the track strips and the meters panel; updateViewMode swaps the
        // viewport's content and lays it out again.
        showingMeters = ! showingMeters;
        updateViewMode();
    };
    splitButton.onClick = [this]
    { session.cycleSplitMinutes(); };
    preRecordButton.onClick = [this]
    { session.cyclePreRecordSeconds(); };
}

void RecorderComponent::setUpZoom()
{
    zoomSlider.setComponentID ("zoomSlider");
    zoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The value is a zoom factor, not seconds. The skew puts 1.0 in the middle of the slider,
    // giving as much travel to zooming out (0.25) as to zooming in (8).
    zoomSlider.setRange (0.25, 8.0, 0.0);
    zoomSlider.setSkewFactorFromMidPoint (1.0);
    zoomSlider.setValue (1.0, juce::dontSendNotification);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff222222));
    zoomSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xff444444));
    zoomSlider.setColour (juce::Slider::thumbColourId, grey);
    // Each move pushes the zoom to every strip and then writes the span the waveform now covers.
    // Spans under 10 s keep one decimal ("4.3s"); longer ones are cut to whole seconds, so 12.7
    // shows "12s". Until the slider first moves, the label keeps the "10s" given in setUpChildren.
    zoomSlider.onValueChange = [this]
    {
        zoom = (float) zoomSlider.getValue();
        applyZoom();
        const double seconds = zoomToSeconds (zoom);
        zoomValueLabel.setText (seconds < 10.0 ? juce::String (seconds, 1) + "s" : juce::String ((int) seconds) + "s",
                                juce::dontSendNotification);
    };
}

void RecorderComponent::setUpViewport()
{
    viewport.setComponentID ("viewport");
    // The viewport does not own trackList or allMetersPanel (the false), since both are members of
    // this screen.
    viewport.setViewedComponent (&trackList, false);
    // Only a vertical scrollbar is shown; strips are laid out to the content width, so nothing
    // scrolls sideways.
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (8);
    trackList.setComponentID ("trackList");
    allMetersPanel.setComponentID ("allMetersPanel");
}

//==============================================================================
void RecorderComponent::transportChanged()
{
    updateTransportButton();
}

void RecorderComponent::startAnswered (const StartAnswer& answer)
{
    // A refused start is shown in red and any other outcome in amber; both stay until replaced.
    noticeLabel.showLasting (answer.reason, answer.outcome == StartAnswer::Outcome::refused ? red : amber);
}

void RecorderComponent::lockChanged()
{
    // The transport button is refreshed too, because REC/STOP is dimmed while a take runs under
    // the lock.
    updateLockButton();
    updateTransportButton();
}

// Whoever dropped it (a key, a button, a remote), the newest marker is told.
void RecorderComponent::markersChanged()
{
    updateMarkButton();

    // With no markers, nothing is said and only the strips repaint.
    if (const auto& markers = session.getMarkers(); ! markers.empty())
    {
        // The position is in samples, so it is formatted with the levels' sample rate.
        noticeLabel.showBrief (markers.back().name + " at " + StatusText::formatSamples (markers.back().position, levels.sampleRate()), amber);
    }

    // Every strip repaints so its view reflects the changed markers.
    for (auto* strip : strips)
        strip->repaint();
}

void RecorderComponent::armingChanged()
{
    for (auto* strip : strips)
        strip->repaint();
}

void RecorderComponent::tracksChanged()
{
    // A change of tracks can come with a new project, so the name and device line are refreshed
    // before the strips are rebuilt.
    projectLabel.setText (session.getProjectName(), juce::dontSendNotification);
    updateDeviceLabel();
    buildTrackList();
}

// Told once, without a question: the files are whole again.
void RecorderComponent::takesRecovered (const juce::StringArray& lines)
{
    noticeLabel.showLasting (lines.joinIntoString ("  "), amber);
}

void RecorderComponent::takeSettingsChanged()
{
    updateSplitButtons();
    // Adding or removing a mirror changes how the header's label area is shared, so the layout is
    // redone before the mirror line is refilled.
    resized(); // a mirror shares the output's line
    updateMirrorLabel (*session.picture());
}

void RecorderComponent::remoteSettingsChanged()
{
    updateOscButton();
    updatePhoneButton();
}

// A page that cannot be served is said once, when it happens; the button
// stays red until it is served.
void RecorderComponent::updatePhoneButton()
{
    // The button turns red while the port is taken and returns to its blue once the page is
    // served.
    const bool taken = session.getPhonePage() == RecorderSession::PhonePage::portTaken;
    const auto port = juce::String (session.getRemoteSettings().phonePort);
    phoneButton.setColour (juce::TextButton::textColourOffId, taken ? red : juce::Colour (0xff78b7dd));
    phoneButton.setTooltip (taken ? "The phone page is off: port " + port + " is taken"
                                  : "Phone page: http://<this machine>:" + port + (session.getRemoteSettings().phonePin.isEmpty() ? " (no PIN)" : " (with a PIN)"));

    // phonePageWasTaken keeps the last state, so the lasting notice is shown only on the change
    // into "taken" and not on every call while the port stays busy.
    if (taken && ! phonePageWasTaken)
        noticeLabel.showLasting ("The phone page could not use port " + port + ": the recorder works without it (PHONE to choose another port).", amber);

    phonePageWasTaken = taken;
}

//==============================================================================
void RecorderComponent::buildTrackList()
{
    // Strips are removed from the last one, and each is deleted by the array; trackList is then
    // cleared of any children still on it.
    for (int i = strips.size(); --i >= 0;)
        strips.remove (i);

    trackList.removeAllChildren();

    // With no tracks reported by the levels, eight empty strips still fill the list.
    const int n = levels.trackCount() > 0 ? levels.trackCount() : 8;

    for (int i = 0; i < n; ++i)
    {
        // Each new strip takes the present zoom, so a rebuild keeps what the slider shows.
        auto* strip = strips.add (std::make_unique<TrackStrip> (i, session));
        strip->setZoom (zoom);
        trackList.addAndMakeVisible (strip);
    }

    // The new strips have no bounds until resized lays them out.
    resized();
    repaint();
}

void RecorderComponent::updateViewMode()
{
    viewButton.setButtonText (showingMeters ? "TRACKS" : "METERS");
    // The swap does not transfer ownership. Scrolling back to the top keeps an offset from one
    // view from landing in the other.
    viewport.setViewedComponent (showingMeters ? static_cast<juce::Component*> (&allMetersPanel) : &trackList, false);
    viewport.setViewPosition (0, 0);
    resized();
    repaint();
}

void RecorderComponent::updateSplitButtons()
{
    const int splitMinutes = session.getSplitMinutes();
    // Zero or less reads "SPLIT OFF" on the dark colour; 15 reads "SPLIT 15" on the brighter one.
    splitButton.setButtonText (splitMinutes <= 0 ? juce::String ("SPLIT OFF") : "SPLIT " + juce::String (splitMinutes));
    splitButton.setColour (juce::TextButton::buttonColourId, juce::Colour (splitMinutes > 0 ? 0xff3a2b18 : 0xff242018));

    // What came before REC: the take begins that much earlier.
    const int preRecord = session.getPreRecordSeconds();
    // Built the same way: 0 gives "PRE OFF", 5 gives "PRE 5 s".
    preRecordButton.setButtonText (preRecord <= 0 ? juce::String ("PRE OFF") : "PRE " + juce::String (preRecord) + " s");
    preRecordButton.setColour (juce::TextButton::buttonColourId, juce::Colour (preRecord > 0 ? 0xff3a2b18 : 0xff242018));
    preRecordButton.setTooltip ("Pre-record: a take begins with up to this much of what came before REC");
}

// The lighter green marks a controller on another machine.
void RecorderComponent::updateOscButton()
{
    const auto& host = session.getRemoteSettings().oscHost;
    // Only these two exact strings count as this machine; any other host, even this machine's own
    // network address, gets the lighter colour.
    const bool local = host == "127.0.0.1" || host == "localhost";
    oscButton.setColour (juce::TextButton::buttonColourId, juce::Colour (local ? 0xff1a2a1a : 0xff1a3a1a));
}

void RecorderComponent::applyZoom()
{
    for (auto* strip : strips)
        strip->setZoom (zoom);
}

// The waveform is the viewport less 10 px of content margin, the 180-px
// information column and 4 px of inset on each side.
double RecorderComponent::zoomToSeconds (float z) const
{
    // The width is floored at 298, so at least 100 px of waveform is assumed, and this is divided
    // by the zoom and capped at the buffer's columns. A viewport 800 wide at zoom 2 gives (800 -
    // 198) / 2 = 301 columns. Columns times samples per column, over the sample rate (floored at 1
    // so a missing rate cannot divide by zero), gives the seconds.
    const double entries = juce::jmin ((double) (juce::jmax (viewport.getWidth(), 298) - 198) / (double) z, (double) WaveformBuffer::numColumns);
    return entries * WaveformBuffer::samplesPerColumn / (double) juce::jmax (1, (int) levels.sampleRate());
}

void RecorderComponent::updateTransportButton()
{
    const bool isRecording = session.isRecording();

    // A new take clears the last one's notice: its answer, if any, comes next.
    if (isRecording != showsStop)
    {
        showsStop = isRecording;
        recGuard.changed (nowMs());

        if (isRecording)
        {
            // An empty lasting notice clears the last take's message; OPEN FOLDER hides until this
            // take is written.
            noticeLabel.showLasting ({}, amber);
            openFolderButton.setVisible (false);
        }
    }

    // STOP is light, unlike the red state block beside it.
    recButton.setButtonText (isRecording ? "STOP" : "REC");
    recButton.setColour (juce::TextButton::buttonColourId, isRecording ? stopColour : recColour);
    recButton.setColour (juce::TextButton::textColourOffId, isRecording ? juce::Colours::black : juce::Colours::white);
    // Under the lock the mouse cannot stop a take, so STOP is dimmed; MARK is dimmed whenever
    // there is no take to mark.
    recButton.setAlpha (isRecording && session.isLocked() ? 0.45f : 1.0f);
    markButton.setAlpha (isRecording ? 1.0f : 0.45f);
}

void RecorderComponent::recClicked()
{
    // recGuard judges the click against the last REC/STOP change; a click it rejects does nothing.
    if (! recGuard.accepts (nowMs()))
        return;

    // The missing-drive question is asked only before a start; stopping always goes straight to
    // the command.
    if (const auto picture = session.picture(); ! session.isRecording() && picture->safety.outputDriveMissing.isNotEmpty())
        askToRecordWithoutTheDrive (*picture);
    else
        execute (RecorderCommand::toggle (RecorderCommand::Source::screen));
}

// The safe answer records nothing: the drive may be a cable away.
void RecorderComponent::askToRecordWithoutTheDrive (const SessionSnapshot& picture)
{
    // Names the drive the folder would be made on, or "another drive" when none is known.
    const auto instead = picture.outputDrive != juce::File() ? picture.outputDrive.getFullPathName() : juce::String ("another drive");
    Question::ask ("The output folder's drive is not there",
                   "OUTPUT is " + session.getOutputDirectory().getFullPathName() + ", on the drive that was mounted at " + picture.safety.outputDriveMissing
                       + ". It is not there now.\n\nPlug the drive in, or choose another folder with OUTPUT. Record now, and the folder is made on " + instead + " instead.",
                   "Don't record",
                   "Record on " + instead,
                   [safeThis = juce::Component::SafePointer<RecorderComponent> (this)]
                   {
                       // The question can be answered after this screen is gone, hence the
                       // SafePointer. It sends start rather than toggle, so a take begun in the
                       // meantime is not toggled off by the answer.
                       if (safeThis != nullptr)
                           safeThis->execute (RecorderCommand::start (RecorderCommand::Source::screen));
                   });
}

// A refusal by the lock or for a marker without a take is told briefly; a
// start's own answer comes through startAnswered, whoever asked.
void RecorderComponent::execute (const RecorderCommand& command)
{
    // The condition silences three cases. A refused start and a refused toggle while idle were
    // both attempts to start, and their reason comes through startAnswered. A refused toggle while
    // recording was a stop, for example under the lock, so it is shown briefly, along with every
    // other refused command.
    if (const auto outcome = session.execute (command); outcome.result == CommandOutcome::Result::refused && command.kind != RecorderCommand::Kind::start
                                                        && (command.kind != RecorderCommand::Kind::toggle || session.isRecording()))
        noticeLabel.showBrief (outcome.reason, amber);
}

// The count of the take's markers. (Dimmed while no take runs, with REC.)
void RecorderComponent::updateMarkButton()
{
    const auto count = session.getMarkers().size();
    // No markers reads "MARK"; three read "MARK 3".
    markButton.setButtonText (count > 0 ? "MARK " + juce::String ((int) count) : juce::String ("MARK"));
}

bool RecorderComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Plain M, with or without Shift, drops a marker; Command, Ctrl or Alt leave the key to
    // others, and every other key returns false so it passes on.
    if ((key.getKeyCode() == 'M' || key.getKeyCode() == 'm') && ! (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        execute (RecorderCommand::marker (RecorderCommand::Source::keyboard));
        return true;
    }

    return false;
}

void RecorderComponent::visibilityChanged()
{
    // Both of these re-take the focus so that M works as soon as the screen appears or is moved to
    // another window.
    takeKeyboardFocus();
}

void RecorderComponent::parentHierarchyChanged()
{
    takeKeyboardFocus();
}

// Posted: a window being put together may not take the focus yet.
void RecorderComponent::takeKeyboardFocus()
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<RecorderComponent> (this)]
                                     {
                                         // By the time the posted call runs, the screen may be
                                         // deleted or hidden; in either case nothing is grabbed.
                                         if (safeThis != nullptr && safeThis->isShowing())
                                             safeThis->grabKeyboardFocus(); });
}

void RecorderComponent::askToStopThen (const juce::String& whatNext, std::function<void()> next)
{
    // With no take running there is nothing to confirm, and `next` runs at once.
    if (! session.isRecording())
    {
        if (next)
            next();

        return;
    }

    // The stop is only checked, not executed. If the lock would refuse it, the reason is shown and
    // no question is asked.
    if (const auto outcome = session.check (RecorderCommand::stop (RecorderCommand::Source::screen)); outcome.result == CommandOutcome::Result::refused)
    {
        noticeLabel.showBrief (outcome.reason, amber);
        return;
    }

    // Only one confirmation is open at a time; a second request brings the first one to the front.
    if (confirmation != nullptr)
    {
        confirmation->toFront (true);
        return;
    }

    // The answer may come after this screen is gone, or after the take ended.
    confirmation = StopConfirmation::ask (whatNext, session.picture()->seconds, [safeThis = juce::Component::SafePointer<RecorderComponent> (this), next = std::move (next)]
                                          {
                                              // `next` runs only if this screen still exists when
                                              // the answer comes.
                                              if (safeThis != nullptr && next)
                                                  next(); });
}

void RecorderComponent::updateLockButton()
{
    const bool locked = session.isLocked();
    lockButton.setButtonText (locked ? "LOCKED" : "LOCK");
    lockButton.setColour (juce::TextButton::buttonColourId, locked ? lockOn : lockOff);
    lockButton.setColour (juce::TextButton::textColourOffId, locked ? juce::Colours::black : grey);

    // ARM ALL and DISARM ALL are dimmed under the lock, since they are screen commands the lock
    // refuses.
    for (auto* button : { &armAllButton, &disarmAllButton })
        button->setAlpha (locked ? 0.45f : 1.0f);
}

namespace
{
// "drive /media/rec | Gig/takes": the mount point, then the folder's path on
// it; the whole path alone on the root's drive (its "/" says it), or when the
// drive is not known.
juce::String onDrive (const juce::File& drive, const juce::File& folder)
{
    // A root drive is its own parent ("/" on "/"), so it and an unknown drive give the bare path.
    // Drive /media/rec with folder /media/rec/Gig/takes gives "drive /media/rec | Gig/takes"; a
    // folder outside the drive keeps its full path after the bar.
    if (drive == juce::File() || drive.getParentDirectory() == drive)
        return folder.getFullPathName();

    return "drive " + drive.getFullPathName() + " | " + (folder.isAChildOf (drive) ? folder.getRelativePathFrom (drive) : folder.getFullPathName());
}
} // namespace

// The drive and the path are cut in the middle so that both the drive and
// the last folders show; the whole path is the tooltip. A folder not there
// yet is made at REC, on the drive shown; one whose drive is not there says
// so in red.
void RecorderComponent::updateOutputLabel (const SessionSnapshot& picture)
{
    const auto& folder = session.getOutputDirectory();
    const auto path = folder.getFullPathName();
    const bool exists = folder.isDirectory();
    const auto& missing = picture.safety.outputDriveMissing;
    const auto room = StatusText::roomText (picture.safety.freeBytes, picture.safety.bytesPerSecond);
    // The lead reads "OUTPUT DRIVE MISSING (mount) | " when the drive is gone, otherwise "OUTPUT "
    // with the room left, or "?" when roomText gives nothing.
    const auto lead = (missing.isNotEmpty() ? "OUTPUT DRIVE MISSING (" + missing + ")" : "OUTPUT " + (room.isNotEmpty() ? room : juce::String ("?"))) + " | ";
    // What is left for the path: the label less 8 px of padding and the lead's own width. A 500-px
    // label with a 180-px lead leaves 312 px; a lead wider than the label is clamped to 0 below.
    const auto width = (float) juce::jmax (0, outputLabel.getWidth() - 8) - JuceCompat::textWidth (outputLabel.getFont(), lead);
    // When the drive is missing, the known mount is gone, so the full path is shown instead of a
    // drive-relative one.
    const auto where = missing.isNotEmpty() ? path : onDrive (picture.outputDrive, folder);
    outputLabel.setText (lead + TextFit::elideMiddle (where, outputLabel.getFont(), juce::jmax (0.0f, width)), juce::dontSendNotification);
    const auto made = picture.outputDrive != juce::File() ? " on " + picture.outputDrive.getFullPathName() : juce::String();

    if (missing.isNotEmpty())
        outputLabel.setTooltip (path + " (its drive, " + missing + ", is not there: REC would make it" + made + ")");
    else
        outputLabel.setTooltip (exists ? path : path + " (not there yet: made at REC" + made + ")");

    // Red for a missing drive, amber for a folder that REC has yet to make, grey for one that
    // exists.
    outputLabel.setColour (juce::Label::textColourId, missing.isNotEmpty() ? red : (exists ? grey : amber));
}

// The mirror's own status first (state, bytes, time left, a drive shared
// with the output folder), then its drive and path.
void RecorderComponent::updateMirrorLabel (const SessionSnapshot& picture)
{
    const auto& folder = session.getMirrorDirectory();
    // The button turns green whenever a mirror is set, even before its line has anything to show.
    mirrorButton.setColour (juce::TextButton::buttonColourId, juce::Colour (folder != juce::File() ? 0xff1a3a2a : 0xff2a2a2a));

    // With no mirror the label keeps its old text, but resized gives it empty bounds, so nothing
    // shows.
    if (folder == juce::File())
        return;

    const auto status = picture.mirrorText + (picture.mirrorOnOutputDrive ? " | SAME DRIVE AS OUTPUT" : "") + " | ";
    // An ordinary grey status becomes amber while the mirror shares the output's drive.
    const auto colour = picture.mirrorOnOutputDrive && picture.mirrorColour == StatusText::grey ? StatusText::amber : picture.mirrorColour;
    const auto path = folder.getFullPathName();
    const auto room = (float) juce::jmax (0, mirrorLabel.getWidth() - 8) - JuceCompat::textWidth (mirrorLabel.getFont(), status);
    mirrorLabel.setText (status + TextFit::elideMiddle (onDrive (picture.mirrorDrive, folder), mirrorLabel.getFont(), juce::jmax (0.0f, room)), juce::dontSendNotification);
    // A mirror counts as there if it exists or if it is not answering, so only an answering mirror
    // that lacks its folder is called "not there yet".
    const bool there = picture.mirror.exists || ! picture.mirror.answering;
    mirrorLabel.setTooltip ((there ? path : path + " (not there yet: made at REC)") + (picture.mirrorOnOutputDrive ? juce::String ("\n") + RecorderSession::mirrorOnSameDrive : juce::String()));
    // Such a missing folder turns a grey line amber; any other colour is kept.
    mirrorLabel.setColour (juce::Label::textColourId, there || colour != StatusText::grey ? colour : StatusText::amber);
}

// The device's own rate is what records; a project that asks for another
// is told, without stopping anything.
void RecorderComponent::updateDeviceLabel()
{
    auto* device = session.getDeviceManager().getCurrentAudioDevice();

    if (device == nullptr || ! device->isOpen())
    {
        deviceLabel.setText ("NO DEVICE", juce::dontSendNotification);
        deviceLabel.setColour (juce::Label::textColourId, red);
        return;
    }

    const auto rate = device->getCurrentSampleRate();
    const int wanted = session.getProjectSampleRate();
    // A project rate of 0 asks for nothing. Otherwise a gap of 1 Hz or more counts: a device at
    // 44100 with a project at 48000 differs.
    const bool differs = wanted > 0 && std::abs (rate - (double) wanted) >= 1.0;
    const auto inputs = device->getActiveInputChannels().countNumberOfSetBits();

    // For example "44.1 kHz (project 48 kHz), 8 inputs", with "input" singular for one.
    deviceLabel.setText (kiloHertz (rate) + (differs ? " (project " + kiloHertz (wanted) + ")" : juce::String()) + ", " + juce::String (inputs) + (inputs == 1 ? " input" : " inputs"),
                         juce::dontSendNotification);
    deviceLabel.setColour (juce::Label::textColourId, differs ? amber : grey);
    deviceLabel.setTooltip (device->getTypeName() + " \"" + device->getName() + "\"");

    // This runs on every timer tick, so the explanation is posted only while no other lasting
    // notice holds the line; it never replaces one.
    if (differs && ! noticeLabel.hasLasting())
        noticeLabel.showLasting ("The project asks for " + kiloHertz (wanted) + ", the device runs at " + kiloHertz (rate) + ": takes record at " + kiloHertz (rate) + ".", amber);
}

//==============================================================================
void RecorderComponent::chooseOutputDir()
{
    // The chooser opens on the present output folder; the session takes the choice only if this
    // screen still exists.
    auto chooser = std::make_unique<FolderChooser> (session.getOutputDirectory());
    chooser->onChoose = [safeThis = juce::Component::SafePointer<RecorderComponent> (this)] (const juce::File& folder)
    {
        if (safeThis != nullptr)
            safeThis->session.setOutputDirectory (folder);
    };

    Dialogs::launch (std::move (chooser), FolderChooser::title, juce::Colour (0xff1e1e1e), true);
}

void RecorderComponent::chooseMirrorDir()
{
    const auto& current = session.getMirrorDirectory();
    // The chooser opens on the mirror, or on the output folder when there is none; NO MIRROR is
    // offered only when there is a mirror to remove.
    auto chooser = std::make_unique<FolderChooser> (current != juce::File() ? current : session.getOutputDirectory());

    if (current != juce::File())
        chooser->offerNone ("NO MIRROR");

    chooser->onChoose = [safeThis = juce::Component::SafePointer<RecorderComponent> (this)] (const juce::File& folder)
    {
        if (safeThis == nullptr)
            return;

        auto& recorder = safeThis->session;

        // A refusal is explained by the session's state: during or while finishing a take, the
        // mirror cannot change; otherwise the folder was refused as the output itself.
        if (! recorder.setMirrorDirectory (folder))
            safeThis->noticeLabel.showBrief (recorder.isRecording() || recorder.isFinishing()
                                                 ? "The mirror changes between takes."
                                                 : "The mirror must be another folder than OUTPUT, best on another drive.",
                                             amber);
        else if (folder != juce::File() && FolderIdentity::sameDrive (folder, recorder.getOutputDirectory()))
            safeThis->noticeLabel.showLasting (RecorderSession::mirrorOnSameDrive, amber);
    };

    Dialogs::launch (std::move (chooser), FolderChooser::mirrorTitle, juce::Colour (0xff1e1e1e), true);
}

void RecorderComponent::showOscSettings()
{
    // The dialog may outlive this screen, so its CONNECT holds a SafePointer.
    const auto& current = session.getRemoteSettings();
    auto settings = std::make_unique<OscSettingsComponent> (current.oscHost, current.oscReceivePort, current.oscSendPort);
    settings->onConnect = [safeThis = juce::Component::SafePointer<RecorderComponent> (this)] (const juce::String& host, int receivePort, int sendPort)
    {
        if (safeThis != nullptr)
            safeThis->session.setRemoteSettings (safeThis->session.getRemoteSettings().withOsc (host, receivePort, sendPort));
    };

    Dialogs::launch (std::move (settings), "OSC Connection", juce::Colour (0xff1a1a1a), false);
}

void RecorderComponent::showPhoneSettings()
{
    const auto& current = session.getRemoteSettings();
    // The dialog is told the port, whether the page is being served on it and whether a PIN is
    // set, but never the PIN itself.
    auto settings = std::make_unique<PhoneSettingsComponent> (current.phonePort, session.getPhonePage() != RecorderSession::PhonePage::portTaken, current.phonePin.isNotEmpty());
    settings->onApply = [safeThis = juce::Component::SafePointer<RecorderComponent> (this)] (int port, const juce::String& pin, bool removePin)
    {
        if (safeThis == nullptr)
            return;

        auto changed = safeThis->session.getRemoteSettings();
        changed.phonePort = port;

        // Removing the PIN clears it; a new PIN is stored protected; an empty PIN without removal
        // keeps the one already set.
        if (removePin)
            changed.phonePin = {};
        else if (pin.isNotEmpty())
            changed.phonePin = PhonePin::protect (pin);

        safeThis->session.setRemoteSettings (changed);
    };

    Dialogs::launch (std::move (settings), "Phone Page", juce::Colour (0xff1a1a1a), false);
}

void RecorderComponent::showRecordingHelp()
{
    RecordingHelp::show();
}

void RecorderComponent::showDeviceDialog()
{
    // Inputs from 0 up to RecorderEngine::maxTracks and no outputs; no MIDI input or output
    // choices, channels shown as stereo pairs, advanced options not hidden behind a button.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (session.getDeviceManager(), 0, RecorderEngine::maxTracks, 0, 0, false, false, true, false);
    selector->setSize (500, 420);
    Dialogs::launch (std::move (selector), "Audio Device", juce::Colour (0xff1e1e1e), false);
}

//==============================================================================
void RecorderComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}

void RecorderComponent::resized()
{
    // A 6-px margin on every side; each band below is cut from the top of what remains.
    auto area = getLocalBounds().reduced (6);

    auto header = area.removeFromTop (32);
    // The header's fixed cells are carved from the left; whatever width is left holds the output
    // and mirror lines.
    RowLayout::carve (header, { { &titleLabel, 88 }, { &projectLabel, 140 }, { &editButton, 66 }, { nullptr, 6 }, { &deviceButton, 62 }, { nullptr, 4 }, { &outputButton, 62 }, { nullptr, 4 }, { &mirrorButton, 62 }, { nullptr, 4 }, { &oscButton, 52 }, { nullptr, 4 }, { &phoneButton, 60 }, { nullptr, 4 }, { &helpButton, 52 }, { nullptr, 8 } });
    // With a mirror, its status and path go under the output's.
    const bool mirrored = session.getMirrorDirectory() != juce::File();
    // With a mirror, the output line takes the top half and the mirror line the rest.
    outputLabel.setBounds (mirrored ? header.removeFromTop (header.getHeight() / 2) : header);
    mirrorLabel.setBounds (mirrored ? header : juce::Rectangle<int>());
    area.removeFromTop (4);

    area = layOutTransport (area);
    area.removeFromTop (4);
    conditionsView.setBounds (area.removeFromTop (24));
    area.removeFromTop (4);

    auto tools = area.removeFromTop (26);
    RowLayout::carve (tools, { { &armAllButton, 70 }, { nullptr, 4 }, { &disarmAllButton, 80 }, { nullptr, 8 }, { &viewButton, 72 }, { nullptr, 8 }, { &splitButton, 88 }, { nullptr, 4 }, { &preRecordButton, 76 }, { nullptr, 12 }, { &zoomLabel, 38 }, { &zoomSlider, 120 }, { nullptr, 4 }, { &zoomValueLabel, 36 }, { nullptr, 12 }, { &lockButton, 70 }, { nullptr, 8 }, { &clearOversButton, 90 }, { nullptr, 12 } });
    // The device line takes whatever width the tools row leaves after its fixed cells.
    deviceLabel.setBounds (tools);
    // The output line's path is elided to the label's width, so it is rebuilt now that its bounds
    // are set.
    updateOutputLabel (*session.picture());
    area.removeFromTop (4);
    viewport.setBounds (area);

    // The window less its two 6-px margins and 10 px more: 1000 px gives 978.
    const int contentWidth = juce::jmax (1, getWidth() - 12 - 10);

    if (showingMeters)
    {
        // The meters panel is at least as tall as the viewport, so it fills the view even with few
        // rows.
        allMetersPanel.fitRowsInto (contentWidth, viewport.getHeight());
        allMetersPanel.setBounds (0, 0, contentWidth, juce::jmax (allMetersPanel.getPreferredHeight (contentWidth), viewport.getHeight()));
    }
    else
    {
        // TrackStrip chooses a row height from the visible height and the strip count; the list is
        // that times the count, and at least 1 px high.
        const int rowHeight = TrackStrip::rowHeightFor (viewport.getHeight(), strips.size());
        trackList.setBounds (0, 0, contentWidth, juce::jmax (1, rowHeight * strips.size()));

        for (int i = 0; i < strips.size(); ++i)
            strips[i]->setBounds (0, rowHeight * i, contentWidth, rowHeight);
    }
}

// The state block grows with the window, REC/STOP over MARK beside it,
// then the clock column; the notice (and OPEN FOLDER) takes the rest.
juce::Rectangle<int> RecorderComponent::layOutTransport (juce::Rectangle<int> area)
{
    // An eighth of the window, held between 56 and 112: 600 px gives 75, 400 gives 56, 1200 gives
    // 112.
    const int height = juce::jlimit (transportLeast, transportMost, getHeight() / 8);
    auto transport = area.removeFromTop (height);
    // The state block is 3.3 times the row's height: 75 gives 248 px.
    stateView.setBounds (transport.removeFromLeft (juce::roundToInt (height * 3.3)));
    transport.removeFromLeft (8);

    auto buttons = transport.removeFromLeft (96);
    // REC/STOP takes 58% of the height (75 gives 44), and MARK takes what is left below a 4-px gap
    // (27).
    recButton.setBounds (buttons.removeFromTop (juce::roundToInt (height * 0.58)));
    buttons.removeFromTop (4);
    markButton.setBounds (buttons);
    transport.removeFromLeft (10);

    // 34% of the row height, held between 18 and 32: 75 gives 25.5. The timecode uses the same
    // size.
    const auto clockFont = mono (juce::jlimit (18.0f, 32.0f, height * 0.34f));
    auto clock = transport.removeFromLeft (150);
    clockLabel.setFont (clockFont);
    // The clock takes the top half of its column, the take's start the next quarter and the byte
    // count the last.
    clockLabel.setBounds (clock.removeFromTop (clock.getHeight() / 2));
    takeStartLabel.setBounds (clock.removeFromTop (clock.getHeight() / 2));
    bytesLabel.setBounds (clock);
    transport.removeFromLeft (8);

    // The timecode beside the clock, as large, with its state beneath.
    auto timecode = showingTimecode ? transport.removeFromLeft (timecodeWidth) : juce::Rectangle<int>();
    timecodeLabel.setFont (clockFont);
    timecodeLabel.setBounds (timecode.removeFromTop (timecode.getHeight() / 2));
    timecodeStateLabel.setBounds (timecode.removeFromTop (timecode.getHeight() / 2));
    transport.removeFromLeft (showingTimecode ? 8 : 0);

    // OPEN FOLDER always keeps its 110-px cell at the right, even while hidden, so the notice's
    // width does not jump when it appears.
    auto openFolder = transport.removeFromRight (110);
    openFolderButton.setBounds (openFolder.withSizeKeepingCentre (110, 28));
    noticeLabel.setBounds (transport.withTrimmedRight (8));
    return area;
}

//==============================================================================
void RecorderComponent::timerCallback()
{
    updateDeviceLabel();
    // The output line is rebuilt each tick even when nothing is heard from the session.
    updateOutputLabel (*session.picture()); // the folder is made at REC, or its drive goes away
    updateClock();
    noticeLabel.tick();
}

void RecorderComponent::updateClock()
{
    clockLabel.setText (juce::Time::getCurrentTime().formatted ("%H:%M:%S"), juce::dontSendNotification);
}

void RecorderComponent::pictureChanged()
{
    const auto picture = session.picture();
    updateTransportButton();
    stateView.show (*picture);
    conditionsView.show (picture->conditions);
    // With no take there is no byte count to show.
    bytesLabel.setText (picture->take.isEmpty() ? juce::String() : StatusText::formatBytes (picture->bytes), juce::dontSendNotification);
    // A zero start time means no take yet, so the line stays empty; otherwise it reads "TAKE FROM"
    // during a take and "LAST TAKE" after one.
    takeStartLabel.setText (picture->takeStarted.toMilliseconds() > 0 ? (picture->isRecording() ? "TAKE FROM " : "LAST TAKE ") + picture->takeStarted.formatted ("%H:%M:%S") : juce::String(),
                            juce::dontSendNotification);
    updateMirrorLabel (*picture);
    updateClearOversButton (*picture);
    updateTimecode (picture->timecode);
}

// Heard: white, its rate beside the state; counted on or never heard: amber.
void RecorderComponent::updateTimecode (const SessionSnapshot::Timecode& timecode)
{
    // The transport is laid out again only when the timecode appears or goes, since that changes
    // which cells exist.
    if (showingTimecode != timecode.chosen)
    {
        showingTimecode = timecode.chosen;
        resized();
    }

    // Only a state starting with "LTC" counts as heard.
    const bool heard = timecode.state.startsWith ("LTC");
    timecodeLabel.setText (timecode.text, juce::dontSendNotification);
    timecodeLabel.setColour (juce::Label::textColourId, heard ? juce::Colours::white : amber);
    timecodeStateLabel.setText (timecode.rate.isEmpty() ? timecode.state : timecode.state + "  " + timecode.rate, juce::dontSendNotification);
    timecodeStateLabel.setColour (juce::Label::textColourId, heard ? grey : amber);
}

// Said once the output folder has the whole take: what was written where.
void RecorderComponent::takeWritten()
{
    const auto picture = session.picture();
    // For example "<take>: 1 file, <bytes> in <folder>", with "files" for any count other than
    // one.
    auto text = picture->take + ": " + juce::String (picture->files) + (picture->files == 1 ? " file, " : " files, ") + StatusText::formatBytes (picture->bytes)
                + " in " + picture->takeFolder.getFullPathName();

    if (picture->takeMirrorFolder != juce::File())
        text << "; mirror in " << picture->takeMirrorFolder.getFullPathName();

    // OPEN FOLDER opens the folder kept here, until the next take is written.
    writtenFolder = picture->takeFolder;
    noticeLabel.showLasting (text, grey);
    // The button appears only when something was written and a file manager can be opened.
    openFolderButton.setVisible (picture->files > 0 && FileManager::isAvailable());
}

void RecorderComponent::updateClearOversButton (const SessionSnapshot& picture)
{
    // If any track has an over, CLEAR OVERS turns red with white text; otherwise it stays dark
    // with grey text.
    const bool any = std::any_of (picture.tracks.begin(), picture.tracks.end(), [] (const auto& track)
                                  { return track.overs > 0; });
    clearOversButton.setColour (juce::TextButton::buttonColourId, juce::Colour (any ? 0xffcc1a1a : 0xff2a2a2a));
    clearOversButton.setColour (juce::TextButton::textColourOffId, any ? juce::Colours::white : grey);
}
