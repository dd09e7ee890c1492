// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProjectHistory.h"
#include "SignalLight.h"
#include "project/ProjectDef.h"
#include "session/InputSurvey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The first screen: the project's name, sample rate, frame rate and up to 128
    tracks, saved and opened as ".molvane" files and handed on by RECORD.

    With an InputSurvey, each input list offers the device's inputs, named
    with what feeds them, and a light beside it shows a signal arriving; an
    input the device lacks stays a track's choice, marked. A track added takes
    the lowest input no track uses; an input that more than one track records
    is marked (allowed: a safety copy), with the other tracks in its tooltip. Alt-Up and Alt-Down in a track's name move it,
    Alt-Insert puts a new track below it.

    Every edit can be undone and redone (Ctrl-Z; Ctrl-Shift-Z or Ctrl-Y),
    typing in one field being one step; CLEAR ALL, and SAVE over a file that
    holds more tracks, ask first. Ctrl-S saves, Ctrl-O opens, Ctrl-R records,
    F1 shows the help.

    Message thread only. Every ProjectDef it gives out is built afresh from the
    controls; it remembers only the project's file. Every child has its member
    name as component ID.
*/
class ProjectEditorComponent final : public juce::Component,
                                     private juce::KeyListener,
                                     private juce::Timer
{
public:
    static constexpr int maxRows = 128;
    static constexpr int rowHeight = 30;
    static constexpr int surveyHz = 10;

    /** One track's seven controls; all are children of the row container. */
    struct TrackRow
    {
        juce::Label numberLabel;
        juce::TextEditor nameEditor;
        SignalLight inputLight;
        juce::ComboBox channelBox;
        juce::ToggleButton armToggle { "ARM" };
        juce::TextButton insertButton { "+" }; // a new track below this one
        juce::TextButton deleteButton { "X" };
    };

    ProjectEditorComponent();
    ~ProjectEditorComponent() override;

    /** The device's inputs from now on (none: Ch 1-128, unnamed); it must
        outlive the editor or be replaced first. */
    void setInputSurvey (InputSurvey* survey);

    /** Shows the project, with no edit to undo. */
    void setProject (const ProjectDef& project);
    ProjectDef getProject() const;

    void undo();
    void redo();

    void addTrack();
    void addTracksN (int n);
    void removeTrack (int index);

    /** A new track at `index` (the tracks from there on move down), on the
        lowest input no track uses; its row's "+" and Alt-Insert in its name
        put one below it. */
    void insertTrack (int index);

    /** Moves a track one place up or down (Alt-Up, Alt-Down in its name),
        with its name, input and arming. */
    void moveTrack (int index, int step);
    void rebuildRows();

    void saveProject();
    void openProject();

    /** What SAVE does with the chosen file: makes its folder if it is not
        there, then writes the project. Returns why it failed, or nothing. */
    juce::String saveProjectAs (const juce::File& file);

    /** What OPEN does with the chosen file: a file that does not load
        changes nothing; one that does is an edit (Ctrl-Z brings back what
        the editor held). */
    void openProjectFile (const juce::File& file);

    /** RECENT's menu: each file of recentProjects, one not there now greyed. */
    juce::PopupMenu makeRecentMenu();
    static void showRecordingHelp();

    int getNumRows() const noexcept { return (int) rows.size(); }
    TrackRow& getRow (int index) { return *rows[(size_t) index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Called by RECORD with the edited project; may destroy this editor. */
    std::function<void (const ProjectDef&)> onStartRecording;

    /** Told of the project after every edit, undo and redo (to keep it
        through a restart, saved or not). */
    std::function<void (const ProjectDef&)> onEdited;

    /** The project files last saved or opened, newest first, asked for when
        RECENT is clicked; and told of each file saved or opened. */
    std::function<juce::Array<juce::File>()> recentProjects;
    std::function<void (const juce::File&)> onProjectFileUsed;

private:
    /** Tab and Shift-Tab in a track's name go to the next or previous name. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    void setUpFields();
    void setUpButtons();
    void addChildren();
    void rewireRowButtons();
    void showTrack (TrackRow& row, const TrackDef& track);
    void updateRowLayout();
    void showProject (const ProjectDef& project);
    void edited (const void* mergeKey = nullptr);
    void tellEdited();
    void askToClear();
    int nextUnusedInput() const;
    void fillInputList (TrackRow& row, int chosen);
    void refillInputLists();
    void fillTimeReferenceList (int chosenId);
    void timerCallback() override;
    void markSharedInputs();

    juce::Label titleLabel;
    juce::TextEditor nameEditor;
    juce::ComboBox sampleRateBox, frameRateBox, timeReferenceBox;
    juce::ToggleButton numberedNamesToggle { "01_ NAMES" };
    juce::TextButton saveButton { "SAVE" }, openButton { "OPEN" }, recordButton { "RECORD" }, helpButton { "HELP" };
    juce::TextButton addTrackButton { "+ TRACK" };
    juce::TextButton add8Button { "+ 8" }, add16Button { "+ 16" }, add32Button { "+ 32" }, add64Button { "+ 64" }, add128Button { "+ 128" };
    juce::TextButton clearAllButton { "CLEAR ALL" }, recentButton { "RECENT..." };
    juce::Viewport viewport;
    juce::Component rowContainer;
    std::vector<std::unique_ptr<TrackRow>> rows;
    std::unique_ptr<juce::FileChooser> fileChooser;
    ProjectDef currentProject;
    ProjectHistory history;
    InputSurvey* survey = nullptr;
    juce::StringArray inputNames; // the device's inputs as the lists show them; empty without a survey
    bool showing = false; // a project is being put into the controls: no edit

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectEditorComponent)
};
