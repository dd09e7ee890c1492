// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MessageLoop.h"
#include "support/TestFiles.h"
#include "ui/ProjectEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
// Finds a child by component ID and dereferences it as a button. The tests pass only IDs of
// buttons.
juce::Button& button (ProjectEditorComponent& editor, const char* id)
{
    return *dynamic_cast<juce::Button*> (editor.findChildWithID (id));
}

// Returns the rows' number labels in row order. The tests expect three-digit, zero-padded numbers
// that follow the current row order.
juce::StringArray numbers (ProjectEditorComponent& editor)
{
    juce::StringArray result;

    for (int i = 0; i < editor.getNumRows(); ++i)
        result.add (editor.getRow (i).numberLabel.getText());

    return result;
}

// A fixed 960 by 720 editor, so the layout tests can check exact bounds.
struct Editor
{
    Editor() { editor.setSize (960, 720); }
    ProjectEditorComponent editor;
};
} // namespace

// A new editor holds exactly what ProjectDef::makeDefault (8) makes, including its file and rates.
TEST (ProjectEditor, StartsWithEightDefaultTracks)
{
    Editor e;
    const auto project = e.editor.getProject();
    auto expected = ProjectDef::makeDefault (8);
    EXPECT_EQ (project, expected);
    EXPECT_EQ (numbers (e.editor).joinIntoString (","), "001,002,003,004,005,006,007,008");
}

// Each add button adds its count, but the row total stops at 128. For example, 125 + 8 gives 128,
// 120 + 64 gives 128, and 128 + 1 stays at 128.
TEST (ProjectEditor, AddingTracksStopsAt128)
{
    struct Case
    {
        int before;
        const char* button;
        int after;
    };

    const Case cases[] = {
        { 125, "add8Button", 128 },
        { 0, "add128Button", 128 },
        { 128, "addTrackButton", 128 },
        { 8, "add16Button", 24 },
        { 0, "addTrackButton", 1 },
        { 120, "add64Button", 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.before) + " + " + c.button);
        Editor e;
        // The cases imply that after these two calls the editor holds exactly `before` rows: 0
        // before plus one track gives 1, and 8 before plus 16 gives 24.
        e.editor.rebuildRows();
        e.editor.addTracksN (c.before);
        button (e.editor, c.button).triggerClick();
        // The dispatch loop runs so the click's handling finishes before rows are counted.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (e.editor.getNumRows(), c.after);
    }

    // A new row takes the next channel and a two-digit name.
    Editor e;
    // After eight default tracks, the new one is named "Track 09". Its zero-based channel is 8,
    // input 9, and it is armed.
    e.editor.addTrack();
    const auto added = e.editor.getProject().tracks.back();
    EXPECT_EQ (added, (TrackDef { "Track 09", 8, true }));
}

TEST (ProjectEditor, RemovingARowRenumbersAndEachXRemovesItsOwnRow)
{
    Editor e;
    e.editor.rebuildRows();
    // Five tracks, then removing index 2 (Track 03), leaves Track 01, 02, 04 and 05, numbered 001
    // to 004.
    e.editor.addTracksN (5);
    e.editor.removeTrack (2);

    EXPECT_EQ (numbers (e.editor).joinIntoString (","), "001,002,003,004");
    // Row numbers follow position, but names keep the number they were given: row index 2 is now
    // Track 04.
    EXPECT_EQ (e.editor.getRow (2).nameEditor.getText(), "Track 04"); // names keep their numbers

    // Each X removes the row it stands in.
    e.editor.getRow (3).deleteButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Row 3's X removed Track 05 and not a row that shifted, so row 2 is still Track 04.
    EXPECT_EQ (e.editor.getNumRows(), 3);
    EXPECT_EQ (e.editor.getRow (2).nameEditor.getText(), "Track 04");

    e.editor.getRow (0).deleteButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    juce::StringArray names;
    for (const auto& t : e.editor.getProject().tracks)
        names.add (t.name);
    EXPECT_EQ (names.joinIntoString (","), "Track 02,Track 04");
    EXPECT_EQ (numbers (e.editor).joinIntoString (","), "001,002");

    // Indices past the end and negative indices remove nothing.
    e.editor.removeTrack (5);
    e.editor.removeTrack (-1);
    EXPECT_EQ (e.editor.getNumRows(), 2);
}

// These cases fix the round trip. An unsupported sample rate (22050 or 0) comes back as 48000. An
// unknown frame rate ("50" or "") comes back as "25". Channels from 0 to 127 and -1 are kept, and
// 200 becomes -1. The name keeps its spaces, and the file passes through.
TEST (ProjectEditor, SetAndGetProjectMapRatesChannelsAndLimits)
{
    struct Case
    {
        int sampleRate;
        juce::String frameRate;
        int channel;
        int rateBack;
        juce::String frameBack;
        int channelBack;
    };

    const Case cases[] = {
        { 44100, "23.976", 0, 44100, "23.976", 0 },
        { 192000, "29.97", 127, 192000, "29.97", 127 },
        { 22050, "50", -1, 48000, "25", -1 },
        { 0, "", 200, 48000, "25", -1 },
        { 96000, "30", 63, 96000, "30", 63 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " " + c.frameRate);
        Editor e;
        ProjectDef project;
        project.name = " spaced name ";
        project.sampleRate = c.sampleRate;
        project.frameRate = c.frameRate;
        project.tracks = { { "A", c.channel, false } };
        project.file = juce::File ("/tmp/x.molvane");
        e.editor.setProject (project);

        const auto back = e.editor.getProject();
        EXPECT_EQ (back.name, " spaced name ");
        EXPECT_EQ (back.sampleRate, c.rateBack);
        EXPECT_EQ (back.frameRate, c.frameBack);
        EXPECT_EQ (back.tracks, (std::vector<TrackDef> { { "A", c.channelBack, false } }));
        EXPECT_EQ (back.file, project.file);
    }

    Editor e;
    // A project of 130 tracks is cut to 128 on the way in.
    e.editor.setProject (ProjectDef::makeDefault (130));
    EXPECT_EQ (e.editor.getProject().tracks.size(), 128u);

    // The time reference, both ways, and the choice of the box.
    for (const auto& [reference, input] : { std::pair { ProjectDef::TimeReference::timeOfDay, 0 }, { ProjectDef::TimeReference::takeStart, 0 }, { ProjectDef::TimeReference::ltc, 6 } })
    {
        ProjectDef project;
        project.timeReference = reference;
        project.ltcInput = input;
        e.editor.setProject (project);
        EXPECT_TRUE (e.editor.getProject().timeReference == reference);
        EXPECT_EQ (e.editor.getProject().ltcInput, input);
    }

    // ltcInput is zero-based and the box shows it one-based, so input 6 reads "input 7".
    auto& box = dynamic_cast<juce::ComboBox&> (*e.editor.findChildWithID ("timeReferenceBox"));
    EXPECT_EQ (box.getText(), "Time ref: LTC on input 7");
    // Item 1 of the box is time of day. The lines below show item 4 as LTC on input 3, stored as
    // ltcInput 2.
    box.setSelectedItemIndex (1);
    EXPECT_TRUE (e.editor.getProject().timeReference == ProjectDef::TimeReference::timeOfDay);
    box.setSelectedItemIndex (4);
    EXPECT_EQ (box.getText(), "Time ref: LTC on input 3");
    EXPECT_TRUE (e.editor.getProject().timeReference == ProjectDef::TimeReference::ltc);
    EXPECT_EQ (e.editor.getProject().ltcInput, 2);
}

TEST (ProjectEditor, RecordAndCommandRHandOverTheEditedProject)
{
    Editor e;
    std::vector<ProjectDef> received;
    e.editor.onStartRecording = [&received] (const ProjectDef& p)
    { received.push_back (p); };

    // The toggle is changed without a notification, yet the first project handed over shows track
    // 2 unarmed.
    e.editor.getRow (1).armToggle.setToggleState (false, juce::dontSendNotification);
    button (e.editor, "recordButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Command-R with the plain key 'r' starts recording.
    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r')));
    // The same shortcut delivered as 'R' with text character 0x12 is taken as well. The Shift
    // variant and a bare 'r' are not, so three projects arrive in all.
    EXPECT_TRUE (e.editor.keyPressed (juce::KeyPress ('R', juce::ModifierKeys::commandModifier, 0x12))); // as X delivers Ctrl-R
    EXPECT_FALSE (e.editor.keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'R')));
    EXPECT_FALSE (e.editor.keyPressed (juce::KeyPress ('r', {}, 'r')));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    ASSERT_EQ (received.size(), 3u);
    EXPECT_FALSE (received[0].tracks[1].armed);
    // Nothing changed between the button and the second key press, so the first and third projects
    // handed over are equal.
    EXPECT_EQ (received[0], received[2]);
}

TEST (ProjectEditor, SaveWritesTheKnownFileAgainWithoutADialog)
{
    TempFolder temp;
    const auto file = temp.get().getChildFile ("gig.molvane");
    auto project = ProjectDef::makeDefault (2);
    ASSERT_TRUE (project.saveToFile (file));

    Editor e;
    // setProject with a project whose file is set makes saveProject write to that file.
    e.editor.setProject (project); // as after OPEN: the file is known
    e.editor.addTrack();
    e.editor.saveProject();

    ProjectDef reloaded;
    ASSERT_TRUE (reloaded.loadFromFile (file));
    EXPECT_EQ (reloaded.tracks.size(), 3u);
    EXPECT_EQ (reloaded, e.editor.getProject());
}

TEST (ProjectEditor, SavingIntoAFolderNotThereMakesItOrSaysWhy)
{
    TempFolder temp;
    Editor e;
    const auto file = temp.get().getChildFile ("Gigs/2026/gig.molvane");
    // saveProjectAs makes the missing "Gigs/2026" folders and returns an empty string on success.
    EXPECT_EQ (e.editor.saveProjectAs (file), "");
    ProjectDef reloaded;
    ASSERT_TRUE (reloaded.loadFromFile (file));
    EXPECT_EQ (reloaded.tracks.size(), 8u);

    // A plain file named "blocker" stands where a folder would have to be made, so saving fails
    // with a message naming the path.
    const auto blocker = temp.get().getChildFile ("blocker");
    ASSERT_TRUE (blocker.create().wasOk());
    const auto failure = e.editor.saveProjectAs (blocker.getChildFile ("gig.molvane"));
    EXPECT_TRUE (failure.startsWith ("The project could not be saved as " + blocker.getChildFile ("gig.molvane").getFullPathName() + ": its folder could not be made")) << failure;
}

TEST (ProjectEditor, OpeningAFileThatDoesNotLoadChangesNothing)
{
    TempFolder temp;
    const auto bad = temp.get().getChildFile ("bad.molvane");
    // A JSON array, not a project, so loading it must fail.
    bad.replaceWithText ("[1, 2, 3]");
    auto good = ProjectDef::makeDefault (3);
    good.name = "Opened";
    const auto goodFile = temp.get().getChildFile ("good.molvane");
    ASSERT_TRUE (good.saveToFile (goodFile));

    Editor e;
    button (e.editor, "addTrackButton").triggerClick();
    const auto before = e.editor.getProject();

    e.editor.openProjectFile (bad);
    e.editor.openProjectFile (temp.get().getChildFile ("missing.molvane"));
    // Neither the unloadable file nor the missing one changed the project.
    EXPECT_EQ (e.editor.getProject(), before);

    e.editor.openProjectFile (goodFile);
    EXPECT_EQ (e.editor.getProject(), good); // the file is remembered: SAVE now writes there

    // Opening is an edit: what the editor held comes back.
    e.editor.undo();
    EXPECT_EQ (e.editor.getProject(), before);
}

// RECENT lists the files it is given, one not there greyed; choosing one
// opens it. Each file saved or opened is told.
TEST (ProjectEditor, RecentOpensAProjectAndSavesAndOpensAreTold)
{
    TempFolder temp;
    auto gig = ProjectDef::makeDefault (5);
    gig.name = "Gig";
    const auto gigFile = temp.get().getChildFile ("Gig.molvane");
    const auto gone = temp.get().getChildFile ("Gone.molvane");
    ASSERT_TRUE (gig.saveToFile (gigFile));

    Editor e;
    juce::StringArray told;
    // recentProjects supplies the list each time the menu is built, and onProjectFileUsed is told
    // each file that is opened or saved.
    e.editor.recentProjects = [&]
    { return juce::Array<juce::File> { gone, gigFile }; };
    e.editor.onProjectFileUsed = [&told] (const juce::File& file)
    { told.add (file.getFileName()); };

    juce::StringArray shown;
    std::function<void()> openGig;

    const auto menu = e.editor.makeRecentMenu();

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        shown.add (item.getItem().text + (item.getItem().isEnabled ? "" : " [grey]"));

        if (item.getItem().isEnabled)
            openGig = item.getItem().action;
    }

    // Each item shows the file name without its extension, three spaces, then the folder. A
    // missing file gets "(not found)" and is disabled, so only the existing file's action is kept.
    EXPECT_EQ (shown.joinIntoString ("|"), "Gone   " + temp.get().getFullPathName() + "   (not found) [grey]|Gig   " + temp.get().getFullPathName());
    ASSERT_TRUE (openGig != nullptr);
    openGig();
    // The opened project remembers its file, so it equals gig only once the file is set.
    gig.file = gigFile;
    EXPECT_EQ (e.editor.getProject(), gig);

    EXPECT_EQ (e.editor.saveProjectAs (temp.get().getChildFile ("Gig 2.molvane")), juce::String());
    // Both the file opened from RECENT and the saved-as file were told, in that order.
    EXPECT_EQ (told.joinIntoString (","), "Gig.molvane,Gig 2.molvane");

    // With no list supplier, the menu still has one item, and it is disabled.
    e.editor.recentProjects = nullptr;
    const auto empty = e.editor.makeRecentMenu();
    juce::PopupMenu::MenuItemIterator none (empty);
    ASSERT_TRUE (none.next());
    EXPECT_FALSE (none.getItem().isEnabled);
}

// Row controls are laid out left to right at these exact bounds for a 960-wide editor. The
// viewport sits 8 px in from the sides and bottom and 98 px from the top.
TEST (ProjectEditor, RowColumnsForWideAndNarrowViewports)
{
    Editor e;
    auto& row = e.editor.getRow (0);
    EXPECT_EQ (row.numberLabel.getBounds(), juce::Rectangle<int> (2, 0, 32, 29));
    EXPECT_EQ (row.nameEditor.getBounds(), juce::Rectangle<int> (36, 3, 196, 23));
    EXPECT_EQ (row.inputLight.getBounds(), juce::Rectangle<int> (235, 8, 12, 12));
    EXPECT_EQ (row.channelBox.getBounds(), juce::Rectangle<int> (250, 3, 476, 23));
    EXPECT_EQ (row.armToggle.getBounds(), juce::Rectangle<int> (734, 4, 48, 21));
    EXPECT_EQ (row.insertButton.getBounds(), juce::Rectangle<int> (790, 4, 24, 21));
    EXPECT_EQ (row.deleteButton.getBounds(), juce::Rectangle<int> (818, 4, 24, 21));
    EXPECT_EQ (e.editor.findChildWithID ("viewport")->getBounds(), juce::Rectangle<int> (8, 98, 944, 720 - 98 - 8));

    // A viewport of 300 px: the container is 400 wide, the columns come from 286.
    e.editor.setSize (316, 720);
    EXPECT_EQ (dynamic_cast<juce::Viewport*> (e.editor.findChildWithID ("viewport"))->getViewedComponent()->getWidth(), 400);
    EXPECT_EQ (row.channelBox.getWidth(), 36);
    EXPECT_EQ (row.armToggle.getWidth(), 0);
    EXPECT_EQ (row.insertButton.getWidth(), 0);
    EXPECT_EQ (row.deleteButton.getWidth(), 0);
}

// Every kind of edit, made through its control, is one step back with
// Ctrl-Z and forward with Ctrl-Y (or Ctrl-Shift-Z); typing in one field is
// one step; all of them undone give the project as opened.
TEST (ProjectEditor, EveryEditIsUndoneAndRedoneOneStepAtATime)
{
    Editor e;
    auto& editor = e.editor;
    editor.setProject (ProjectDef::makeDefault (4));
    const auto opened = editor.getProject();
    // Sends the command key with the given letter, with Shift if asked, and with no text
    // character.
    const auto command = [&editor] (juce::juce_wchar letter, bool shift = false)
    {
        editor.keyPressed (juce::KeyPress (letter, juce::ModifierKeys (juce::ModifierKeys::commandModifier | (shift ? juce::ModifierKeys::shiftModifier : 0)), 0));
    };
    // Sets the text one character longer at a time, with a notification each time, and lets the
    // loop run in between. The test then requires the whole word to undo in one step.
    const auto type = [] (juce::TextEditor& field, const juce::String& text)
    {
        for (int n = 1; n <= text.length(); ++n)
        {
            field.setText (text.substring (0, n), true);
            pump (5);
        }
    };

    const std::pair<const char*, std::function<void()>> edits[] = {
        { "project name", [&]
          { type (*dynamic_cast<juce::TextEditor*> (editor.findChildWithID ("nameEditor")), "Gig"); } },
        { "track name", [&]
          { type (editor.getRow (1).nameEditor, "Kick In"); } },
        { "input", [&]
          { editor.getRow (2).channelBox.setSelectedId (9); } },
        { "arming", [&]
          { editor.getRow (3).armToggle.triggerClick(); } },
        { "+ 8", [&]
          { button (editor, "add8Button").triggerClick(); } },
        { "remove", [&]
          { editor.getRow (0).deleteButton.triggerClick(); } },
        { "insert", [&]
          { editor.getRow (1).insertButton.triggerClick(); } },
        { "move", [&]
          { editor.moveTrack (2, 1); } },
        { "sample rate", [&]
          { dynamic_cast<juce::ComboBox*> (editor.findChildWithID ("sampleRateBox"))->setSelectedId (4); } },
    };

    // states[0] is the project as opened. Each edit pushes the project it produced.
    std::vector<ProjectDef> states { opened };

    for (const auto& [kind, edit] : edits)
    {
        SCOPED_TRACE (kind);
        edit();
        pump (20);
        // Each edit must actually change the project, or its undo step would prove nothing.
        EXPECT_NE (editor.getProject(), states.back());
        states.push_back (editor.getProject());

        command ('Z');
        // Ctrl-Z goes back exactly one state, and Ctrl-Y returns to it.
        EXPECT_EQ (editor.getProject(), states[states.size() - 2]);
        command ('Y');
        EXPECT_EQ (editor.getProject(), states.back());
    }

    // This counts down from the second-to-last state to states[0], undoing one edit each time.
    for (auto i = states.size() - 1; i-- > 0;)
    {
        command ('Z');
        EXPECT_EQ (editor.getProject(), states[i]) << i;
    }

    // An undo with nothing left to undo leaves the project as opened.
    command ('Z'); // nothing before the project as opened
    EXPECT_EQ (editor.getProject(), opened);

    // Ctrl-Shift-Z redoes as Ctrl-Y does, one state at a time back to the last edit.
    for (size_t i = 1; i < states.size(); ++i)
    {
        command ('Z', true);
        EXPECT_EQ (editor.getProject(), states[i]) << i;
    }
}

// A track added takes the lowest input no track uses; an input two tracks
// record is marked on both (a safety copy is allowed), and the mark goes
// with the second track's input.
TEST (ProjectEditor, NewTracksTakeUnusedInputsAndASharedInputIsMarked)
{
    Editor e;
    auto& editor = e.editor;
    editor.setProject (ProjectDef::makeDefault (4));
    const auto inputs = [&editor]
    {
        juce::StringArray list;

        for (const auto& t : editor.getProject().tracks)
            list.add (juce::String (t.inputChannel + 1));

        return list.joinIntoString (",");
    };

    button (editor, "add8Button").triggerClick();
    pump (20);
    // Four tracks on inputs 1 to 4, plus eight more, take inputs 5 to 12 in order.
    EXPECT_EQ (inputs(), "1,2,3,4,5,6,7,8,9,10,11,12");

    editor.getRow (2).deleteButton.triggerClick();
    pump (20);
    button (editor, "addTrackButton").triggerClick();
    pump (20);
    // Removing row 2 frees input 3. The next added track takes that lowest free input, even though
    // it goes to the end of the list.
    EXPECT_EQ (inputs(), "1,2,4,5,6,7,8,9,10,11,12,3");

    for (int i = 0; i < editor.getNumRows(); ++i)
        EXPECT_TRUE (editor.getRow (i).channelBox.getTooltip().isEmpty()) << i;

    // Id 1 is the first input, the one track 1 already records, so row 1 now shares it.
    editor.getRow (1).channelBox.setSelectedId (1);
    pump (20);
    EXPECT_EQ (editor.getRow (0).channelBox.getTooltip(), "Tracks 1, 2 record this input: fine for a safety copy");
    EXPECT_EQ (editor.getRow (1).channelBox.getTooltip(), editor.getRow (0).channelBox.getTooltip());
    EXPECT_TRUE (editor.getRow (2).channelBox.getTooltip().isEmpty());
    // The shared input's text colour differs from that of an unshared row.
    EXPECT_NE (editor.getRow (0).channelBox.findColour (juce::ComboBox::textColourId), editor.getRow (2).channelBox.findColour (juce::ComboBox::textColourId));

    // Undoing the shared input also clears the mark.
    editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE (editor.getRow (0).channelBox.getTooltip().isEmpty());
}

// An inserted track lands below the row it was asked from, on the lowest
// unused input; the tracks below keep their names, inputs and arming.
TEST (ProjectEditor, ATrackInsertedBelowARowTakesAnUnusedInputAndMovesTheRestDown)
{
    Editor e;
    auto& editor = e.editor;
    auto project = ProjectDef::makeDefault (4);
    // Track 2 is set to input 5 (channel 4) and track 4 is unarmed, so the tracks that move down
    // are not the defaults.
    project.tracks[1].inputChannel = 4;
    project.tracks[3].armed = false;
    editor.setProject (project);

    // Inputs 1, 3, 4 and 5 are used, so the track inserted below row 0 lands at index 1 on channel
    // 1. With five rows, insertTrack (5) adds a sixth at the end on channel 5, the lowest still
    // unused.
    editor.getRow (0).insertButton.triggerClick();
    pump (20);
    editor.insertTrack (5);
    pump (20);

    const auto tracks = editor.getProject().tracks;
    ASSERT_EQ (tracks.size(), 6u);
    const TrackDef expected[] = { project.tracks[0], { "Track 02", 1, true }, project.tracks[1], project.tracks[2], project.tracks[3], { "Track 06", 5, true } };

    for (size_t i = 0; i < tracks.size(); ++i)
        EXPECT_EQ (tracks[i], expected[i]) << i;

    // Row numbers are renumbered from 001 through all six rows.
    EXPECT_EQ (numbers (editor).joinIntoString (","), "001,002,003,004,005,006");
}
