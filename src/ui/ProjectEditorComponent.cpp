// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectEditorComponent.h"
#include "Question.h"
#include "RecordingHelp.h"
#include "RowLayout.h"
#include "platform/JuceCompat.h"

#include <map>

namespace
{
// Each rate's combo item ID is its index plus one, so ID 1 is 44100 Hz and ID 5 is 192000 Hz;
// getProject and showProject map back through the same arrays.
const int sampleRates[] = { 44100, 48000, 88200, 96000, 192000 };
const char* const frameRates[] = { "23.976", "24", "25", "29.97", "30" };
// The defaults are 1-based positions in the arrays above: ID 2 picks 48000 Hz and ID 3 picks "25"
// fps.
constexpr int defaultSampleRateId = 2, defaultFrameRateId = 3;
// Time reference IDs: 1 and 2 are the fixed choices, and LTC on input k is 100 + k, e.g. input 3
// is ID 103; getProject turns that into the zero-based ltcInput 2.
constexpr int takeStartId = 1, timeOfDayId = 2, ltcInputOneId = 101; // LTC on input k: ltcInputOneId + k - 1

// sharedInput colours the outline and text of an input box that more than one track uses;
// missingInput, darkened, fills the box of an input the device lacks.
const juce::Colour fieldBackground { 0xff252525 }, fieldOutline { 0xff333333 }, grey { 0xff888888 }, sharedInput { 0xffffaa33 }, missingInput { 0xffff5555 };

// The columns of the track rows and of their header; the input's grows into
// what the others leave, up to widestInputColumn.
constexpr int numberColumn = 32, nameColumn = 200, lightColumn = 14, inputColumn = 260, widestInputColumn = 480, armColumn = 60, rowButtonColumn = 28;

// Pixel widths of a track row's columns as rowColumnsFor hands them out; insert and remove are the
// button widths less 4, which updateRowLayout adds back.
struct RowColumns
{
    int number, name, light, input, arm, insert, remove;
};

// From the viewport's width, each column cut to what is left.
RowColumns rowColumnsFor (int viewportWidth)
{
    // 14 pixels of the viewport's width are kept out of the columns; what remains is shared out
    // left to right.
    int left = juce::jmax (0, viewportWidth - 14);
    // Spare is the width beyond all preferred columns (32+200+14+260+60+2*28 = 622). A viewport of
    // 800 leaves 786, so spare is 164.
    const int spare = juce::jmax (0, left - (numberColumn + nameColumn + lightColumn + inputColumn + armColumn + 2 * rowButtonColumn));
    // Each column gets its wanted width or whatever is left, whichever is smaller, so once the
    // width runs out every later column gets 0.
    const auto take = [&left] (int wanted)
    {
        const int w = juce::jmin (wanted, left);
        left -= w;
        return w;
    };

    RowColumns c {};
    c.number = take (numberColumn);
    c.name = take (nameColumn);
    c.light = take (lightColumn);
    // The input column alone takes the spare, capped at widestInputColumn: with spare 164 it is
    // 260+164 = 424; with spare 500 it stops at 480.
    c.input = take (inputColumn + juce::jmin (spare, widestInputColumn - inputColumn));
    c.arm = take (armColumn);
    // Four pixels come off the button's slot, never going below 0.
    c.insert = juce::jmax (0, take (rowButtonColumn) - 4);
    // The remove button does not consume from left; it gets at most 28, less 4. With a viewport of
    // 300 (left 286), number, name and light fill 246, input gets 40, and arm, insert and remove
    // all get 0.
    c.remove = juce::jmax (0, juce::jmin (left, rowButtonColumn) - 4);
    return c;
}

void styleTextField (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, fieldOutline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffcc2222));
}

void styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, fieldBackground);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::outlineColourId, fieldOutline);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff666666));
}

void styleButton (juce::TextButton& button, juce::uint32 colour, juce::uint32 textColour)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
}

// Index 0 gives "001" and index 127 gives "128"; wider numbers are not cut.
juce::String rowNumber (int index)
{
    return juce::String (index + 1).paddedLeft ('0', 3);
}
} // namespace

// Fields and buttons are set up before they become children. setProject then shows
// ProjectDef::makeDefault (8) and makes it the base of the undo history.
ProjectEditorComponent::ProjectEditorComponent()
{
    setUpFields();
    setUpButtons();
    addChildren();
    setProject (ProjectDef::makeDefault (8));
}

void ProjectEditorComponent::setUpFields()
{
    titleLabel.setComponentID ("titleLabel");
    titleLabel.setText ("PROJECT EDITOR", juce::dontSendNotification);
    titleLabel.setFont (JuceCompat::font (16.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    nameEditor.setComponentID ("nameEditor");
    styleTextField (nameEditor);
    nameEditor.setText ("NewProject", false);

    sampleRateBox.setComponentID ("sampleRateBox");
    frameRateBox.setComponentID ("frameRateBox");

    // Five items in each box, one per entry of the two arrays, with IDs 1 to 5.
    for (int i = 0; i < 5; ++i)
    {
        sampleRateBox.addItem (juce::String (sampleRates[i]) + " Hz", i + 1);
        frameRateBox.addItem (juce::String (frameRates[i]) + " fps", i + 1);
    }

    // These are set without notification, so no edit is recorded while the screen is built.
    sampleRateBox.setSelectedId (defaultSampleRateId, juce::dontSendNotification);
    frameRateBox.setSelectedId (defaultFrameRateId, juce::dontSendNotification);
    styleComboBox (sampleRateBox);
    styleComboBox (frameRateBox);

    timeReferenceBox.setComponentID ("timeReferenceBox");
    // No survey is set yet, so inputNames is empty and the list offers LTC on every input from 1
    // to maxRows.
    fillTimeReferenceList (takeStartId);
    timeReferenceBox.setTooltip ("Where the files' time reference counts from: the take's first sample, midnight by the computer's clock, or the linear timecode (LTC) on an input");
    styleComboBox (timeReferenceBox);

    numberedNamesToggle.setComponentID ("numberedNamesToggle");
    numberedNamesToggle.setTooltip ("Each track's file name begins with its number (Gig_20261214_213000_01_Kick.wav), so that editors list imported files in track order");
    numberedNamesToggle.setColour (juce::ToggleButton::textColourId, grey);
    numberedNamesToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffddbb78));
    // Every control change ends in edited(), which records the project in the undo history and
    // tells onEdited.
    numberedNamesToggle.onClick = [this]
    { edited(); };

    // The project name editor passes its own address as mergeKey to history.changed; the combo
    // boxes and toggle pass none.
    nameEditor.onTextChange = [this]
    { edited (&nameEditor); };
    // With this as key listener, the two-argument keyPressed sees the field's keys first, so
    // Ctrl-Z reaches the project's undo.
    nameEditor.addKeyListener (this);

    for (auto* box : { &sampleRateBox, &frameRateBox, &timeReferenceBox })
        box->onChange = [this]
        { edited(); };
}

void ProjectEditorComponent::setUpButtons()
{
    styleButton (saveButton, 0xff1e2e1e, 0xff88cc88);
    styleButton (openButton, 0xff2a2a2a, 0xffaaaaaa);
    styleButton (recordButton, 0xffcc2222, 0xffffffff);
    styleButton (clearAllButton, 0xff2a1a1a, 0xffaa5555);

    for (auto* button : { &addTrackButton, &add8Button, &add16Button, &add32Button, &add64Button, &add128Button, &recentButton })
        styleButton (*button, 0xff2a2a2a, 0xffaaaaaa);

    saveButton.onClick = [this]
    { saveProject(); };
    openButton.onClick = [this]
    { openProject(); };
    helpButton.onClick = []
    { showRecordingHelp(); };
    // The init-capture copies each count into its lambda, since the binding from the loop cannot
    // be captured directly.
    for (const auto& [button, n] : { std::pair { &addTrackButton, 1 }, { &add8Button, 8 }, { &add16Button, 16 }, { &add32Button, 32 }, { &add64Button, 64 }, { &add128Button, 128 } })
        button->onClick = [this, n = n]
        {
            // addTracksN may add fewer than asked once maxRows is reached. The single edited()
            // after it makes the whole batch one history step.
            addTracksN (n);
            edited();
        };

    clearAllButton.onClick = [this]
    { askToClear(); };
    recentButton.setTooltip ("The projects last saved or opened");
    // The menu is rebuilt on every click, so it lists the current recent files and whether each
    // still exists.
    recentButton.onClick = [this]
    { makeRecentMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&recentButton)); };

    // The callback may replace this screen: it is the last thing the click does.
    recordButton.onClick = [this]
    {
        // The recording gets a snapshot of the controls as they are now, not currentProject.
        if (onStartRecording)
            onStartRecording (getProject());
    };
}

void ProjectEditorComponent::addChildren()
{
    viewport.setComponentID ("viewport");
    // The viewport is told not to own rowContainer; rowContainer is a member and is destroyed with
    // this component.
    viewport.setViewedComponent (&rowContainer, false);
    // Only the vertical scroll bar is shown.
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (8);
    rowContainer.setComponentID ("rowContainer");

    // A nullptr ID means setUpFields has already given that child its ID.
    const std::pair<juce::Component*, const char*> children[] = {
        { &titleLabel, nullptr },
        { &nameEditor, nullptr },
        { &sampleRateBox, nullptr },
        { &frameRateBox, nullptr },
        { &timeReferenceBox, nullptr },
        { &numberedNamesToggle, nullptr },
        { &saveButton, "saveButton" },
        { &openButton, "openButton" },
        { &recordButton, "recordButton" },
        { &helpButton, "helpButton" },
        { &addTrackButton, "addTrackButton" },
        { &add8Button, "add8Button" },
        { &add16Button, "add16Button" },
        { &add32Button, "add32Button" },
        { &add64Button, "add64Button" },
        { &add128Button, "add128Button" },
        { &clearAllButton, "clearAllButton" },
        { &recentButton, "recentButton" },
        { &viewport, nullptr },
    };

    for (const auto& [child, id] : children)
    {
        if (id != nullptr)
            child->setComponentID (id);

        addAndMakeVisible (child);
    }
}

ProjectEditorComponent::~ProjectEditorComponent()
{
    // The row controls are detached from rowContainer before the rows that own them are destroyed.
    rowContainer.removeAllChildren();
    rows.clear();
}

//==============================================================================
void ProjectEditorComponent::setProject (const ProjectDef& project)
{
    // The history starts from what the controls now hold rather than from the argument. That
    // includes showProject's adjustments: tracks beyond maxRows dropped, an unknown sample rate
    // shown as 48000.
    showProject (project);
    history.reset (getProject());
}

void ProjectEditorComponent::undo()
{
    // A state from the history is shown and reported through onEdited without being recorded
    // again, since tellEdited bypasses history.changed.
    if (const auto before = history.undo())
    {
        showProject (*before);
        tellEdited();
    }
}

void ProjectEditorComponent::redo()
{
    if (const auto after = history.redo())
    {
        showProject (*after);
        tellEdited();
    }
}

// Every edit goes through here once it is in the controls.
void ProjectEditorComponent::edited (const void* mergeKey)
{
    // Shared inputs are re-marked even while a project is being shown, which is why this comes
    // before the early return.
    markSharedInputs();

    // showing is true only inside showProject and inside insertTrack's redraw block. Changes made
    // there are not recorded; the caller records one step at the end.
    if (showing)
        return;

    history.changed (getProject(), mergeKey);
    tellEdited();
}

void ProjectEditorComponent::tellEdited()
{
    if (onEdited)
        onEdited (getProject());
}

// The device's inputs are the lowest numbers: with all of them in use, the
// next is one beyond them (marked as not on the device).
int ProjectEditorComponent::nextUnusedInput() const
{
    // Indexed by input ID from 1 to maxRows; slot 0 stays unused.
    std::vector<bool> used (maxRows + 1, false);

    for (const auto& row : rows)
        if (const int id = row->channelBox.getSelectedId(); id >= 1 && id <= maxRows)
            used[(size_t) id] = true;

    for (int id = 1; id <= maxRows; ++id)
        if (! used[(size_t) id])
            return id;

    // Reached only when every ID up to maxRows is taken, which needs maxRows rows on distinct
    // inputs; addTrack and insertTrack refuse another row in that state.
    return maxRows;
}

// The device's inputs by number and name; a track's input the device lacks
// stays in its own list, marked. Without a device, every number.
void ProjectEditorComponent::fillInputList (TrackRow& row, int chosen)
{
    auto& box = row.channelBox;
    // With a device, the list has one item per device input; without one it has maxRows numbered
    // items.
    const int offered = inputNames.isEmpty() ? maxRows : inputNames.size();
    box.clear (juce::dontSendNotification);

    for (int k = 1; k <= offered; ++k)
        box.addItem (inputNames.isEmpty() ? "Ch " + juce::String (k) : inputNames[k - 1], k);

    // A chosen input above the device's count but within maxRows gets its own marked item. E.g.
    // input 12 on an 8-input device becomes "Ch 12  (not on this device)". An ID outside
    // 1..maxRows gets no item.
    const bool missing = chosen > offered && chosen <= maxRows;

    if (missing)
        box.addItem ("Ch " + juce::String (chosen) + "  (not on this device)", chosen);

    box.setSelectedId (chosen, juce::dontSendNotification);
    // A missing input darkens the box background to a deep red; otherwise it uses the normal field
    // colour.
    box.setColour (juce::ComboBox::backgroundColourId, missing ? missingInput.darker (2.5f) : fieldBackground);
}

// The items' texts are made once for all the lists.
void ProjectEditorComponent::refillInputLists()
{
    // inputNames is rebuilt from the survey as "Ch k  description", k counting from 1; with no
    // survey it stays empty and the lists fall back to plain numbers.
    inputNames.clear();

    if (survey != nullptr)
        for (const auto& input : survey->getInputs())
            inputNames.add ("Ch " + juce::String (inputNames.size() + 1) + "  " + input.describe());

    // Each row keeps the input it had selected, so a vanished device input turns into a marked
    // item rather than a changed choice.
    for (auto& row : rows)
        fillInputList (*row, row->channelBox.getSelectedId());

    fillTimeReferenceList (timeReferenceBox.getSelectedId());
}

// LTC may come in on any of the inputs the track lists offer.
void ProjectEditorComponent::fillTimeReferenceList (int chosen)
{
    // LTC is offered on the same inputs as the track lists, so the two lists agree on what counts
    // as missing.
    const int offered = inputNames.isEmpty() ? maxRows : inputNames.size();
    timeReferenceBox.clear (juce::dontSendNotification);
    timeReferenceBox.addItem ("Time ref: take start", takeStartId);
    timeReferenceBox.addItem ("Time ref: time of day", timeOfDayId);

    for (int k = 1; k <= offered; ++k)
        timeReferenceBox.addItem ("Time ref: LTC on input " + juce::String (k), ltcInputOneId + k - 1);

    // The input number is recovered from the ID, e.g. chosen 110 gives input 10. On an 8-input
    // device that adds a marked item. IDs 1 and 2 give 0 or less, so no item is added for them.
    if (const int input = chosen - ltcInputOneId + 1; input > offered && input <= maxRows)
        timeReferenceBox.addItem ("Time ref: LTC on input " + juce::String (input) + " (not on this device)", chosen);

    timeReferenceBox.setSelectedId (chosen, juce::dontSendNotification);
}

void ProjectEditorComponent::setInputSurvey (InputSurvey* newSurvey)
{
    // Setting a null survey stops the timer, so timerCallback's null check only guards a tick
    // already queued.
    survey = newSurvey;
    refillInputLists();

    if (survey != nullptr)
        startTimerHz (surveyHz);
    else
        stopTimer();
}

void ProjectEditorComponent::timerCallback()
{
    if (survey == nullptr)
        return;

    // The lists are refilled only when poll reports true; the input lights are updated on every
    // tick.
    if (survey->poll())
        refillInputLists();

    for (auto& row : rows)
        row->inputLight.setLit (survey->isHeard (row->channelBox.getSelectedId() - 1));
}

void ProjectEditorComponent::markSharedInputs()
{
    // Maps each input ID to the 1-based numbers of the tracks that record it, e.g. {3: ["1", "4"]}
    // when tracks 1 and 4 share input 3.
    std::map<int, juce::StringArray> tracksOn; // input id -> track numbers

    for (size_t i = 0; i < rows.size(); ++i)
        tracksOn[rows[i]->channelBox.getSelectedId()].add (juce::String ((int) i + 1));

    for (auto& row : rows)
    {
        // Every row's ID was inserted by the loop above, so operator[] only looks up here.
        const auto& sharing = tracksOn[row->channelBox.getSelectedId()];
        const bool shared = sharing.size() > 1;
        // Shared inputs get a tooltip naming the tracks; an input used once gets an empty tooltip.
        const auto tooltip = shared ? "Tracks " + sharing.joinIntoString (", ") + " record this input: fine for a safety copy" : juce::String();

        // The tooltip text records the row's current marking, so the colours are set again only
        // when that marking changes.
        if (row->channelBox.getTooltip() != tooltip)
        {
            row->channelBox.setTooltip (tooltip);
            row->channelBox.setColour (juce::ComboBox::outlineColourId, shared ? sharedInput : fieldOutline);
            row->channelBox.setColour (juce::ComboBox::textColourId, shared ? sharedInput : juce::Colours::white);
        }
    }
}

void ProjectEditorComponent::askToClear()
{
    // With no rows there is nothing to clear and no question is asked.
    if (getNumRows() == 0)
        return;

    // The callback checks the SafePointer, so an answer that arrives after this component is gone
    // does nothing. Clearing then goes through edited(), so Ctrl-Z restores the tracks.
    Question::ask ("Clear all tracks", "Remove all " + juce::String (getNumRows()) + " tracks from the project? Ctrl-Z brings them back.", "Keep them", "Clear all", [safeThis = juce::Component::SafePointer<ProjectEditorComponent> (this)]
                   {
                       if (safeThis != nullptr)
                       {
                           safeThis->rebuildRows();
                           safeThis->edited();
                       } });
}

void ProjectEditorComponent::showProject (const ProjectDef& project)
{
    // showing stays true until this method returns and is then restored, so callbacks fired while
    // the controls are filled do not reach the history.
    const juce::ScopedValueSetter<bool> quiet (showing, true);
    // currentProject is kept mainly for its file, which getProject copies; every other field is
    // read back from the controls.
    currentProject = project;
    nameEditor.setText (project.name, false);

    // A sample rate not in the list is shown as the default, e.g. 22050 appears as 48000 Hz.
    const auto* rate = std::find (std::begin (sampleRates), std::end (sampleRates), project.sampleRate);
    sampleRateBox.setSelectedId (rate != std::end (sampleRates) ? (int) (rate - std::begin (sampleRates)) + 1 : defaultSampleRateId,
                                 juce::dontSendNotification);

    int frameId = defaultFrameRateId;

    // Frame rates are matched as strings; anything unmatched shows "25".
    for (int i = 0; i < 5; ++i)
        if (project.frameRate == frameRates[i])
            frameId = i + 1;

    frameRateBox.setSelectedId (frameId, juce::dontSendNotification);
    // ltcInput is clamped to 0..maxRows-1, so the selected ID always lies in 101..100+maxRows.
    fillTimeReferenceList (project.timeReference == ProjectDef::TimeReference::ltc         ? ltcInputOneId + juce::jlimit (0, maxRows - 1, project.ltcInput)
                           : project.timeReference == ProjectDef::TimeReference::timeOfDay ? timeOfDayId
                                                                                           : takeStartId);
    numberedNamesToggle.setToggleState (project.numberedFileNames, juce::dontSendNotification);

    // All existing rows are destroyed first; the loop below builds one row per track.
    rebuildRows();

    for (const auto& track : project.tracks)
    {
        // Tracks beyond maxRows are not shown and so are lost from getProject.
        if (getNumRows() >= maxRows)
            break;

        // addTrack gives the row defaults (name, next unused input, armed), which showTrack then
        // overwrites.
        addTrack();
        showTrack (*rows.back(), track);
    }

    // Done here because edited(), which would normally re-mark shared inputs, is not called.
    markSharedInputs();
}

void ProjectEditorComponent::showTrack (TrackRow& row, const TrackDef& track)
{
    row.nameEditor.setText (track.name, false);

    // inputChannel is zero-based and box IDs are 1-based: channel 0 becomes ID 1.
    fillInputList (row, track.inputChannel + 1);
    row.armToggle.setToggleState (track.armed, juce::dontSendNotification);
}

ProjectDef ProjectEditorComponent::getProject() const
{
    ProjectDef project;
    project.name = nameEditor.getText();
    project.file = currentProject.file;

    const int rateId = sampleRateBox.getSelectedId();
    // With no valid selection, 48000 is returned, matching defaultSampleRateId.
    project.sampleRate = rateId >= 1 && rateId <= 5 ? sampleRates[rateId - 1] : 48000;

    const int frameId = frameRateBox.getSelectedId();
    project.frameRate = frameId >= 1 && frameId <= 5 ? frameRates[frameId - 1] : ProjectDef::defaultFrameRate;
    const int referenceId = timeReferenceBox.getSelectedId();
    project.timeReference = referenceId >= ltcInputOneId ? ProjectDef::TimeReference::ltc
                            : referenceId == timeOfDayId ? ProjectDef::TimeReference::timeOfDay
                                                         : ProjectDef::TimeReference::takeStart;
    // ltcInput is zero-based: ID 103 gives 2. When the reference is not LTC it is 0.
    project.ltcInput = referenceId >= ltcInputOneId ? referenceId - ltcInputOneId : 0;
    project.numberedFileNames = numberedNamesToggle.getToggleState();

    for (const auto& row : rows)
        project.tracks.push_back ({ row->nameEditor.getText(), row->channelBox.getSelectedId() - 1, row->armToggle.getToggleState() });

    return project;
}

//==============================================================================
void ProjectEditorComponent::addTrack()
{
    // r is also the new row's index, so its label and default name both come from it: r 0 gives
    // "001" and "Track 01".
    const int r = getNumRows();

    // addTrack does not call edited(); each caller records the change once its work is done.
    if (r >= maxRows)
        return;

    auto row = std::make_unique<TrackRow>();

    row->numberLabel.setText (rowNumber (r), juce::dontSendNotification);
    row->numberLabel.setFont (JuceCompat::font (10.0f));
    row->numberLabel.setColour (juce::Label::textColourId, grey);

    styleTextField (row->nameEditor);
    row->nameEditor.setText ("Track " + juce::String (r + 1).paddedLeft ('0', 2), false);
    row->nameEditor.addKeyListener (this);
    // Each row's name editor is its own merge key for the history.
    row->nameEditor.onTextChange = [this, editor = &row->nameEditor]
    { edited (editor); };

    // The new row takes the lowest input no other row uses.
    fillInputList (*row, nextUnusedInput());
    row->inputLight.setTooltip ("Lit while a signal arrives on this input");
    row->channelBox.onChange = [this]
    { edited(); };
    styleComboBox (row->channelBox);

    row->armToggle.setToggleState (true, juce::dontSendNotification);
    row->armToggle.onClick = [this]
    { edited(); };
    row->armToggle.setColour (juce::ToggleButton::textColourId, grey);
    row->armToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffcc2222));
    row->armToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff444444));

    styleButton (row->insertButton, 0xff2a2a2a, 0xffaaaaaa);
    row->insertButton.setTooltip ("A new track below this one (Alt-Insert in its name)");
    styleButton (row->deleteButton, 0xff2a1a1a, 0xffaa4444);

    // rowContainer shows the controls, but the TrackRow in rows owns them.
    for (auto* control : std::initializer_list<juce::Component*> { &row->numberLabel, &row->nameEditor, &row->inputLight, &row->channelBox, &row->armToggle, &row->insertButton, &row->deleteButton })
        rowContainer.addAndMakeVisible (control);

    rows.push_back (std::move (row));
    // The insert and delete buttons capture their row index, so they are rewired whenever rows are
    // added or removed.
    rewireRowButtons();
    updateRowLayout();
}

void ProjectEditorComponent::addTracksN (int n)
{
    // At most maxRows minus the current count are added; a count of zero or less adds none.
    for (int i = juce::jmin (n, maxRows - getNumRows()); i > 0; --i)
        addTrack();
}

void ProjectEditorComponent::removeTrack (int index)
{
    if (index < 0 || index >= getNumRows())
        return;

    // Called from the row's own X button: after this nothing of the row is touched.
    auto& row = *rows[(size_t) index];

    // The controls leave rowContainer before erase destroys the row that owns them.
    for (auto* control : std::initializer_list<juce::Component*> { &row.numberLabel, &row.nameEditor, &row.inputLight, &row.channelBox, &row.armToggle, &row.insertButton, &row.deleteButton })
        rowContainer.removeChildComponent (control);

    // Destroys the row, including the delete button whose click is still running.
    rows.erase (rows.begin() + index);

    // Later rows move up one place, so their labels are renumbered from their new index.
    for (int i = 0; i < getNumRows(); ++i)
        rows[(size_t) i]->numberLabel.setText (rowNumber (i), juce::dontSendNotification);

    rewireRowButtons();
    updateRowLayout();
    edited();
}

// The rows stay; what they show trades places, and the focus goes along.
void ProjectEditorComponent::moveTrack (int index, int step)
{
    const int other = index + step;

    if (index < 0 || index >= getNumRows() || other < 0 || other >= getNumRows())
        return;

    // Taken before either row changes, so each showTrack gets the other row's original content.
    const auto tracks = getProject().tracks;
    showTrack (*rows[(size_t) index], tracks[(size_t) other]);
    showTrack (*rows[(size_t) other], tracks[(size_t) index]);
    // showTrack changes the controls without notification, so this single edited() records the
    // swap.
    edited();

    // If the moved name had focus, focus follows it to its new row.
    if (rows[(size_t) index]->nameEditor.hasKeyboardFocus (false))
        rows[(size_t) other]->nameEditor.grabKeyboardFocus();
}

// A row is added at the end; what the rows from `index` on show moves one
// down, and the new track is shown at `index` with its name ready to type.
void ProjectEditorComponent::insertTrack (int index)
{
    if (getNumRows() >= maxRows)
        return;

    // The index is clamped to 0..rows, so inserting past the end appends.
    index = juce::jlimit (0, getNumRows(), index);
    auto tracks = getProject().tracks;
    // The new track's input is converted to zero-based, as TrackDef holds it. With index 2 it is
    // named "Track 03".
    tracks.insert (tracks.begin() + index, { "Track " + juce::String (index + 1).paddedLeft ('0', 2), nextUnusedInput() - 1, true });
    // The appended row shows defaults until the loop below shifts every track from index on down
    // by one.
    addTrack();

    {
        // Scoped to the redraw alone, so the edited() below records the whole insert as one step.
        const juce::ScopedValueSetter<bool> quiet (showing, true);

        for (int i = index; i < getNumRows(); ++i)
            showTrack (*rows[(size_t) i], tracks[(size_t) i]);
    }

    edited();
    auto& name = rows[(size_t) index]->nameEditor;
    // The view scrolls down just far enough for the new name's bottom plus 3 pixels; it never
    // scrolls up.
    viewport.setViewPosition (0, juce::jmax (viewport.getViewPositionY(), name.getBottom() + 3 - viewport.getViewHeight()));
    name.grabKeyboardFocus();
    // All text is selected, so typing replaces the default name.
    name.selectAll();
}

void ProjectEditorComponent::rebuildRows()
{
    rowContainer.removeAllChildren();

    while (! rows.empty())
        rows.pop_back();

    // With no rows, the container shrinks to one pixel tall.
    updateRowLayout();
}

void ProjectEditorComponent::rewireRowButtons()
{
    for (int i = 0; i < getNumRows(); ++i)
    {
        // Row i's insert button adds a track below it, at i + 1.
        rows[(size_t) i]->insertButton.onClick = [this, i]
        { insertTrack (i + 1); };
        rows[(size_t) i]->deleteButton.onClick = [this, i]
        { removeTrack (i); };
    }
}

//==============================================================================
namespace
{
// The editor is shown only while no take runs, so a box may wait for OK. The
// callback keeps it asynchronous: without one, JUCE 8 runs the box in a modal
// loop inside this call.
void tellIfFailed (const juce::String& failure)
{
    // saveProjectAs returns an empty string on success, so only a failure shows a box.
    if (failure.isNotEmpty())
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon).withTitle ("Molvane").withMessage (failure).withButton ("OK"),
                                      [] (int) {});
}
} // namespace

void ProjectEditorComponent::saveProject()
{
    // A project whose file already exists is saved in place; otherwise a chooser asks where.
    if (const auto known = getProject().file; known.existsAsFile())
    {
        // Fewer tracks than the file holds may be a slip (a CLEAR ALL): asked first.
        const auto tracks = getProject().tracks.size();

        // An unreadable file, or one with no more tracks than the project, is saved over without
        // asking.
        if (ProjectDef saved; saved.loadFromFile (known) && saved.tracks.size() > tracks)
            Question::ask ("Save over the project", known.getFileName() + " holds " + juce::String ((int) saved.tracks.size()) + " tracks, this project " + juce::String ((int) tracks) + ". Save over it?", "Keep the saved one", "Save over it", [safeThis = juce::Component::SafePointer<ProjectEditorComponent> (this), known]
                           {
                               if (safeThis != nullptr)
                                   tellIfFailed (safeThis->saveProjectAs (known)); });
        else
            tellIfFailed (saveProjectAs (known));

        // Both paths have been started; the chooser below is only for a project without a file.
        return;
    }

    // The chooser is a member, so it stays alive after launchAsync returns. It starts at
    // Documents/<name>.molvane.
    fileChooser = std::make_unique<juce::FileChooser> ("Save project as...",
                                                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (getProject().name + ".molvane"),
                                                       "*.molvane",
                                                       true);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled chooser gives an empty File, which saves nothing.
                                  if (const auto file = chooser.getResult(); file != juce::File())
                                      tellIfFailed (saveProjectAs (file));
                              });
}

// A folder typed into the chooser that is not there yet is made first.
juce::String ProjectEditorComponent::saveProjectAs (const juce::File& file)
{
    // Each failure message starts with this prefix and the full path.
    const auto why = "The project could not be saved as " + file.getFullPathName() + ": ";

    // createDirectory also succeeds when the folder is already there, so only a real failure stops
    // the save.
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return why + "its folder could not be made (" + folder.getErrorMessage() + ").";

    auto project = getProject();

    if (! project.saveToFile (file))
        return why + "the file could not be written (is the folder writable, is the disk full?).";

    // currentProject takes the project as saved.
    currentProject = project;

    if (onProjectFileUsed)
        onProjectFileUsed (file);

    return {};
}

// Keys from the name fields arrive here before the field handles them; returning false leaves the
// key to the field.
bool ProjectEditorComponent::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // The project's undo, not the field's own, and the editor's other keys.
    if (key.getModifiers().isCommandDown())
        return keyPressed (key);

    // Alt-Up gives step -1 and Alt-Down +1; any other key gives 0.
    if (const int step = key == juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0) ? -1 : (key == juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0) ? 1 : 0); step != 0)
    {
        // The key is consumed even when it comes from a field that is not a track name, such as
        // the project name.
        for (int i = 0; i < getNumRows(); ++i)
            if (&rows[(size_t) i]->nameEditor == origin)
                moveTrack (i, step);

        return true;
    }

    // Alt-Insert in a track name adds a track below that row.
    if (key == juce::KeyPress (juce::KeyPress::insertKey, juce::ModifierKeys::altModifier, 0))
    {
        for (int i = 0; i < getNumRows(); ++i)
            if (&rows[(size_t) i]->nameEditor == origin)
            {
                insertTrack (i + 1);
                break;
            }

        return true;
    }

    if (key.getKeyCode() != juce::KeyPress::tabKey)
        return false;

    // Shift-Tab moves to the row above, Tab to the row below.
    const int step = key.getModifiers().isShiftDown() ? -1 : 1;

    for (int i = 0; i < getNumRows(); ++i)
    {
        if (&rows[(size_t) i]->nameEditor != origin)
            continue;

        const int next = i + step;

        // At the first or last row, Tab is consumed and focus stays put.
        if (next < 0 || next >= getNumRows())
            return true;

        auto& target = rows[(size_t) next]->nameEditor;
        // The name sits 3 pixels below its row's top, so subtracting 3 gives the row's top.
        const auto top = target.getBoundsInParent().getY() - 3;

        // The view scrolls only when the target row is outside it, and then puts that row near the
        // middle.
        if (top < viewport.getViewPositionY() || top + rowHeight > viewport.getViewPositionY() + viewport.getViewHeight())
            viewport.setViewPosition (0, juce::jmax (0, top - viewport.getViewHeight() / 2));

        target.grabKeyboardFocus();
        target.selectAll();
        return true;
    }

    // Tab from a field that is not a track name is left to that field.
    return false;
}

void ProjectEditorComponent::openProject()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Open project",
                                                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                       "*.molvane",
                                                       true);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              { openProjectFile (chooser.getResult()); });
}

void ProjectEditorComponent::openProjectFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    ProjectDef loaded;

    // A file that cannot be read leaves the screen as it was, without any message.
    if (! loaded.loadFromFile (file))
        return;

    // Unlike setProject, opening a file is recorded as an edit, so Ctrl-Z goes back to the project
    // shown before.
    showProject (loaded);
    edited();

    if (onProjectFileUsed)
        onProjectFileUsed (file);
}

juce::PopupMenu ProjectEditorComponent::makeRecentMenu()
{
    juce::PopupMenu menu;
    // Without a recentProjects callback, the menu only says no project is known.
    const auto files = recentProjects ? recentProjects() : juce::Array<juce::File>();

    for (const auto& file : files)
    {
        // A file no longer on disk stays listed, but disabled and marked "(not found)".
        const bool there = file.existsAsFile();
        menu.addItem (juce::PopupMenu::Item (file.getFileNameWithoutExtension() + "   " + file.getParentDirectory().getFullPathName() + (there ? "" : "   (not found)"))
                          .setEnabled (there)
                          .setAction ([safeThis = juce::Component::SafePointer<ProjectEditorComponent> (this), file]
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->openProjectFile (file); }));
    }

    if (files.isEmpty())
        menu.addItem (juce::PopupMenu::Item ("No project saved or opened yet").setEnabled (false));

    return menu;
}

void ProjectEditorComponent::showRecordingHelp()
{
    RecordingHelp::show();
}

bool ProjectEditorComponent::keyPressed (const juce::KeyPress& key)
{
    // F1 opens the recording help, whatever modifiers are held.
    if (key.getKeyCode() == juce::KeyPress::F1Key)
    {
        showRecordingHelp();
        return true;
    }

    // The key code, not the text: with Control held the text is a control character.
    const auto mods = key.getModifiers();
    // The key code is upper-cased, so 'z' and 'Z' both match.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    // The modifiers must match exactly, so Ctrl-Shift-S or Ctrl-Alt-Z do nothing here.
    const bool command = mods == juce::ModifierKeys (juce::ModifierKeys::commandModifier);

    // Redo answers both Ctrl-Y and Ctrl-Shift-Z.
    if (command && letter == 'Z')
        undo();
    else if ((command && letter == 'Y') || (mods == juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier) && letter == 'Z'))
        redo();
    else if (command && letter == 'S')
        saveProject();
    else if (command && letter == 'O')
        openProject();
    else if (command && letter == 'R')
        recordButton.triggerClick(); // last: it may replace this screen
    else
        return false;

    return true;
}

//==============================================================================
void ProjectEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));

    const auto area = getLocalBounds().reduced (8);
    const int W = area.getWidth(), H = area.getHeight();
    // The header strip starts 70 pixels down the inner area, past resized's 34-pixel bar, 6 gap,
    // 26-pixel tools row and 4 gap. It is up to 18 high, shrinking to nothing when there is no
    // room.
    auto header = juce::Rectangle<int> (8, 8 + juce::jmin (H, 70), W, juce::jmax (0, juce::jmin (H - 70, 18)));

    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRect (header);

    g.setColour (grey);
    g.setFont (JuceCompat::font (10.0f));
    // The same column widths as the rows, so each heading lines up over its column.
    const auto columns = rowColumnsFor (viewport.getWidth());
    g.drawText ("#", header.removeFromLeft (columns.number), juce::Justification::centred, true);
    g.drawText ("NAME", header.removeFromLeft (columns.name), juce::Justification::centredLeft, true);
    // INPUT spans the signal light and the input box together.
    g.drawText ("INPUT", header.removeFromLeft (columns.light + columns.input), juce::Justification::centredLeft, true);
    g.drawText ("ARMED", header.removeFromLeft (columns.arm), juce::Justification::centred, true);
}

void ProjectEditorComponent::resized()
{
    auto area = getLocalBounds().reduced (8);

    // The top bar is 34 pixels, or less when the component is shorter than that.
    auto bar = area.removeFromTop (juce::jmin (area.getHeight(), 34));
    RowLayout::carve (bar, { { &titleLabel, 105 } });
    RowLayout::carve (bar, { { &nameEditor, 130 }, { nullptr, 6 }, { &sampleRateBox, 88 }, { nullptr, 4 }, { &frameRateBox, 75 }, { nullptr, 4 }, { &timeReferenceBox, 180 }, { nullptr, 4 }, { &numberedNamesToggle, 96 } }, 4);
    RowLayout::carve (bar, { { nullptr, 6 }, { &saveButton, 52 }, { nullptr, 4 }, { &openButton, 52 }, { nullptr, 6 }, { &recordButton, 82 }, { nullptr, 4 }, { &helpButton, 48 } });

    area.removeFromTop (6);
    auto tools = area.removeFromTop (26);
    RowLayout::carve (tools, { { &addTrackButton, 70 }, { nullptr, 4 }, { &add8Button, 40 }, { nullptr, 4 }, { &add16Button, 40 }, { nullptr, 4 }, { &add32Button, 40 }, { nullptr, 4 }, { &add64Button, 40 }, { nullptr, 4 }, { &add128Button, 48 }, { nullptr, 12 }, { &clearAllButton, 80 }, { nullptr, 12 }, { &recentButton, 76 } });

    // Leaves room for the 18-pixel column header that paint draws, with 4 pixels above and 2
    // below.
    area.removeFromTop (4 + 18 + 2);
    viewport.setBounds (area);
    // The row widths depend on the viewport's width, so the rows are laid out again after it
    // changes.
    updateRowLayout();
}

void ProjectEditorComponent::updateRowLayout()
{
    const int V = viewport.getWidth();
    const int r = getNumRows();
    // The container is 12 pixels narrower than the viewport, but never less than 400 wide. It is
    // at least 1 pixel tall, even with no rows.
    rowContainer.setBounds (0, 0, V > 412 ? V - 12 : 400, juce::jmax (1, rowHeight * r));

    const auto [number, name, light, channel, arm, insert, remove] = rowColumnsFor (V);

    for (int i = 0; i < r; ++i)
    {
        auto& row = *rows[(size_t) i];
        // Rows are stacked rowHeight apart, starting at 0.
        const int y = rowHeight * i;
        int x = 2;
        // Each control is placed inside its column by inset on both sides, and x moves on by the
        // full column width.
        const auto place = [&x, y] (juce::Component& control, int width, int inset, int top, int height)
        {
            control.setBounds (x + inset, y + top, juce::jmax (0, width - 2 * inset), height);
            x += width;
        };
        place (row.numberLabel, number, 0, 0, 29);
        place (row.nameEditor, name, 2, 3, 23);
        // The light gets no height when its column is 2 pixels or narrower.
        place (row.inputLight, light, 1, 8, light > 2 ? 12 : 0);
        place (row.channelBox, channel, 2, 3, 23);
        place (row.armToggle, arm, 6, 4, 21);
        // Adding 4 restores the slot taken off in rowColumnsFor, so with an inset of 2 on each
        // side the button is exactly insert wide: insert 24 gives a 28-pixel slot and a 24-pixel
        // button.
        place (row.insertButton, insert + 4, 2, 4, 21);
        place (row.deleteButton, remove + 4, 2, 4, 21);
    }
}
