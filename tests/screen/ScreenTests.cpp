// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The recorder screen where it needs a display (message boxes) or a real audio
// server. Runs under the Xvfb fixture.
#include "app/MainWindow.h"
#include "jack/JackRig.h"
#include "session/FolderIdentity.h"
#include "session/RememberedSettings.h"
#include "session/StatusText.h"
#include "support/HangingDisk.h"
#include "support/MessageLoop.h"
#include "support/RemoteRig.h"
#include "support/SmallDisk.h"
#include "support/TakeSteps.h"
#include "support/TempSettings.h"
#include "support/TestFiles.h"
#include "ui/Dialogs.h"
#include "ui/FolderChooser.h"
#include "ui/OscSettingsComponent.h"
#include "ui/ProjectEditorComponent.h"
#include "ui/RecorderComponent.h"
#include "ui/RecordingHelp.h"
#include "ui/StopConfirmation.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The titles of the message boxes on screen; then closes them.
juce::StringArray takeMessageBoxes()
{
    // Pumps first so boxes launched through the message loop are on screen, then scans the
    // top-level windows from last to first for alert windows.
    pump (50);
    juce::StringArray titles;

    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            titles.add (box->getName());

    // Cancelling every modal component and pumping again removes the boxes before the caller goes
    // on, so none of them is left to take the clicks of a later step.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pump (50);
    return titles;
}

// The question on screen (the modal alert window): its title, after clicking
// its `button`; "<no question>" when none is shown.
juce::String answerQuestion (const juce::String& button)
{
    // Only the topmost modal component, index 0, is examined; anything that is not an alert
    // window, or nothing at all, gives the placeholder.
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

    if (box == nullptr)
        return "<no question>";

    // The title is read before any click, since clicking may close and delete the box; when no
    // button carries the text, the title still comes back and nothing is clicked.
    const auto title = box->getName();

    for (auto* c : box->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getButtonText() == button)
            b->triggerClick();

    return title;
}
} // namespace

TEST (RecorderScreen, FreeSpaceChecksRefuseWarnOrStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    // Two armed tracks at 48 kHz: 288000 bytes a second; 10 minutes are 172.8 MB,
    // 8 hours about 8.29 GB.
    struct Case
    {
        const char* size;
        bool starts;
        bool warns;
    };

    // Against the 172.8 MB and 8.29 GB estimates: 150m is under ten minutes, so REC refuses in
    // red; 1g covers ten minutes but not eight hours, so it starts with the amber warning; 9g
    // covers both, so it starts with an empty notice.
    for (const auto& c : { Case { "150m", false, true }, Case { "1g", true, true }, Case { "9g", true, false } })
    {
        SCOPED_TRACE (c.size);
        SmallDisk volume (c.size);
        ASSERT_TRUE (volume.mounted);

        juce::AudioDeviceManager deviceManager;
        RecorderSession session (deviceManager);
        RecorderComponent screen (session);
        auto project = ProjectDef::makeDefault (3);
        project.tracks[2].armed = false;
        session.loadProject (project);
        session.setOutputDirectory (volume.get().getChildFile ("takes"));
        // 288000 = 2 armed tracks × 48000 samples × 3 bytes; the third track is disarmed above and
        // adds nothing.
        ASSERT_EQ (session.picture()->safety.bytesPerSecond, 288000);

        child<juce::Button> (screen, "recButton").triggerClick();
        pump (10);
        EXPECT_EQ (session.isRecording(), c.starts);
        EXPECT_TRUE (volume.get().getChildFile ("takes").isDirectory()); // made before the check

        // The answer is a notice on the screen, never a box that takes the clicks.
        EXPECT_TRUE (takeMessageBoxes().isEmpty());
        const auto& notice = child<juce::Label> (screen, "noticeLabel");
        EXPECT_EQ (notice.getText(), ! c.warns ? "" : c.starts ? "Free disk space is below the estimate for 8 hours. Recording will start, but keep an eye on the disk warning."
                                                               : "Not enough free disk space for 10 minutes of recording.");
        // The colour expected is amber whenever the take starts, even in the 9g case where the
        // notice is empty.
        EXPECT_EQ (notice.findColour (juce::Label::textColourId), c.starts ? StatusText::amber : StatusText::red);

        // STOP works while the warning shows.
        pump (ClickGuard::quietMs + 50);
        // The wait before this click is longer than ClickGuard::quietMs; for 150m, where nothing
        // started, the test asks only that the session ends up not recording.
        child<juce::Button> (screen, "recButton").triggerClick();
        pump (10);
        EXPECT_FALSE (session.isRecording());
        finishTake (session);
    }
}

TEST (RecorderScreen, LeavingDuringATakeAsksAndKeepsRecordingByDefault)
{
    TempFolder temp;
    juce::AudioDeviceManager deviceManager;
    RecorderSession session (deviceManager);
    RecorderComponent screen (session);
    session.loadProject (ProjectDef::makeDefault (2));
    session.setOutputDirectory (temp.get());
    int left = 0;
    // With no take running, askToStopThen runs the action at once and shows nothing.
    screen.askToStopThen ("go back to the editor", [&]
                          { ++left; });
    EXPECT_EQ (left, 1); // no take: no question

    session.execute (RecorderCommand::start (screenSource));
    // Asks again with an action that counts and stops; a valid key is pressed on the box after its
    // title is read, while an empty KeyPress, or no box at all, clicks the stop button through
    // answerQuestion instead.
    const auto askAndAnswer = [&] (const juce::KeyPress& key) -> juce::String
    {
        screen.askToStopThen ("go back to the editor", [&]
                              { ++left; session.execute (RecorderCommand::stop (screenSource)); });
        pump (20);
        auto* box = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        const auto title = key.isValid() && box != nullptr ? box->getName() : answerQuestion (StopConfirmation::stopButton);

        if (key.isValid() && box != nullptr)
            box->keyPressed (key);

        pump (50);
        return title;
    };

    // Return and Escape both keep the take.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) })
    {
        EXPECT_EQ (askAndAnswer (key), "Stop the recording and go back to the editor?");
        EXPECT_TRUE (session.isRecording());
        EXPECT_EQ (left, 1);
    }

    // `{}` is an invalid KeyPress, so this round clicks the stop button: the action runs once,
    // bringing left to 2, and ends the take.
    EXPECT_EQ (askAndAnswer ({}), "Stop the recording and go back to the editor?");
    EXPECT_EQ (left, 2);
    EXPECT_FALSE (session.isRecording());
    finishTake (session);
}

TEST (RecorderScreen, TheRecordingHelpWindowOpensAndEscapeClosesIt)
{
    // The help is opened through a static call with no screen made, and is then found among the
    // top-level windows by its title.
    RecorderComponent::showRecordingHelp();
    pump (100);

    juce::DialogWindow* help = nullptr;

    // Only dialog windows named Recording Help count; if several were open, the last one found
    // would be used.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->getName() == "Recording Help")
            help = w;

    ASSERT_NE (help, nullptr);
    auto* editor = dynamic_cast<juce::TextEditor*> (help->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), RecordingHelp::getText());
    EXPECT_TRUE (help->isResizable());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0); // the screen behind takes clicks

    // The SafePointer turns null once the window is deleted, so the check below sees the close
    // without touching freed memory.
    juce::Component::SafePointer<juce::DialogWindow> watch (help);
    // The call goes through juce::Component, where keyPressed is public, and reaches the dialog's
    // override by virtual dispatch.
    static_cast<juce::Component*> (help)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (100);
    EXPECT_EQ (watch.getComponent(), nullptr);
}

namespace
{
// Null when the window shows content of another type, so tests use it both to fetch a screen and
// to tell which screen is up.
template <typename Type>
Type* contentOf (juce::DocumentWindow& window)
{
    return dynamic_cast<Type*> (window.getContentComponent());
}

/** The window on the recorder screen, its settings in a temporary file. */
struct RecorderWindow
{
    // Ctrl-R on the project editor switches the window to the recorder screen with the editor's
    // project; the pump lets the switch complete.
    RecorderWindow()
    {
        contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
        pump (20);
    }

    // Declared before the window: members are built in order, so the settings file and the device
    // manager exist when the window is made and are destroyed after it.
    TempSettings remembered;
    juce::AudioDeviceManager deviceManager;
    MainWindow window { "Molvane", deviceManager, *remembered.file };
};
} // namespace

TEST (MainWindow, SwitchesScreensAndKeepsTheLastProject)
{
    juce::AudioDeviceManager deviceManager;
    TempSettings remembered;
    MainWindow window ("Molvane", deviceManager, *remembered.file);

    auto* editor = contentOf<ProjectEditorComponent> (window);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window.getName(), "Molvane - Project Editor");
    EXPECT_EQ (editor->getProject().tracks.size(), 8u);
    EXPECT_TRUE (window.isResizable());

    // RECORD (here by Ctrl-R) hands the edited project over.
    dynamic_cast<juce::TextEditor*> (editor->findChildWithID ("nameEditor"))->setText ("Gig", false);
    // The name was set without a change message, yet the title becomes "Molvane - Gig", so RECORD
    // takes the name from the field as it stands.
    editor->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
    pump (20);
    auto* recorder = contentOf<RecorderComponent> (window);
    ASSERT_NE (recorder, nullptr);
    EXPECT_EQ (window.getName(), "Molvane - Gig");
    ASSERT_NE (window.getSession(), nullptr);
    EXPECT_EQ (window.getSession()->getEngine().trackCount(), 8);

    // "< EDIT" returns to the same project.
    dynamic_cast<juce::Button*> (recorder->findChildWithID ("editButton"))->triggerClick();
    pump (20);
    // Fetched again, since the recorder screen had replaced the editor that was shown before.
    editor = contentOf<ProjectEditorComponent> (window);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window.getName(), "Molvane - Project Editor");
    EXPECT_EQ (editor->getProject().name, "Gig");

    // A project without tracks comes back as eight default tracks.
    editor->rebuildRows();
    dynamic_cast<juce::Button*> (editor->findChildWithID ("recordButton"))->triggerClick();
    pump (20);
    ASSERT_NE (contentOf<RecorderComponent> (window), nullptr);
    // The recorder screen is looked up again for its edit button, since each switch makes new
    // content.
    dynamic_cast<juce::Button*> (contentOf<RecorderComponent> (window)->findChildWithID ("editButton"))->triggerClick();
    pump (20);
    EXPECT_EQ (contentOf<ProjectEditorComponent> (window)->getProject().tracks, ProjectDef::makeDefault (8).tracks);
}

// The project, saved or not, outlives a restart: as handed to the recorder,
// and as the editor holds it after each edit; with the file it came from.
TEST (MainWindow, ARestartOpensTheLastProjectSavedOrNot)
{
    juce::AudioDeviceManager deviceManager;
    TempSettings remembered;
    auto festival = ProjectDef::makeDefault (24);
    festival.name = "Festival";
    // The project file lives in the temporary settings folder, so it is removed along with it.
    festival.file = remembered.folder.get().getChildFile ("festival.molvane");
    festival.tracks[4].name = "Kick In";
    {
        MainWindow window ("Molvane", deviceManager, *remembered.file);
        auto* editor = contentOf<ProjectEditorComponent> (window);
        editor->setProject (festival);
        // An empty error string means the save succeeded.
        ASSERT_EQ (editor->saveProjectAs (festival.file), juce::String());
        editor->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
        pump (20);
        ASSERT_NE (contentOf<RecorderComponent> (window), nullptr);
    }

    // The first window was destroyed at the closing brace; each later window is built on
    // remembered.file after reopen(), so it sees only what earlier windows stored.
    remembered.reopen();
    {
        MainWindow window ("Molvane", deviceManager, *remembered.file);
        auto* editor = contentOf<ProjectEditorComponent> (window);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getProject(), festival);

        // Typed, and the program killed: no quit to keep it then.
        dynamic_cast<juce::TextEditor*> (editor->findChildWithID ("nameEditor"))->setText ("Festival day 2", true);
        pump (20);
    }

    remembered.reopen();
    MainWindow window ("Molvane", deviceManager, *remembered.file);
    EXPECT_EQ (contentOf<ProjectEditorComponent> (window)->getProject().name, "Festival day 2");
    EXPECT_EQ (contentOf<ProjectEditorComponent> (window)->getProject().tracks.size(), 24u);

    // The saved file is the first of the recent ones.
    const auto menu = contentOf<ProjectEditorComponent> (window)->makeRecentMenu();
    juce::PopupMenu::MenuItemIterator recent (menu);
    // next() is false on an empty menu, so a missing recent list fails here rather than reading an
    // item that is not there.
    ASSERT_TRUE (recent.next());
    EXPECT_TRUE (recent.getItem().text.startsWith ("festival   ")) << recent.getItem().text;
}

// The output folder's drive is not there: the screen says so, and REC asks
// before the folder is made on the drive beneath; the safe answer records
// nothing.
TEST (MainWindow, RecAsksBeforeRecordingWhereTheOutputFoldersDriveWas)
{
    TempSettings remembered;
    const auto gone = remembered.folder.get().getChildFile ("usb");
    const auto output = gone.getChildFile ("Sessions");
    ASSERT_TRUE (gone.createDirectory()); // the empty mount point
    // Both the output folder and its drive are stored, the drive being the empty directory just
    // made; the Sessions folder inside it is never created here.
    remembered.file->setValue (RememberedSettings::outputFolderKey, output.getFullPathName());
    remembered.file->setValue (RememberedSettings::outputDriveKey, gone.getFullPathName());
    juce::AudioDeviceManager deviceManager;
    MainWindow window ("Molvane", deviceManager, *remembered.file);
    contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
    pump (20);
    ASSERT_NE (contentOf<RecorderComponent> (window), nullptr);
    auto& recorder = *contentOf<RecorderComponent> (window);
    auto& session = *window.getSession();
    // The missing drive is found asynchronously, so the test waits for the session's picture to
    // report it, then pumps further for the label to catch up.
    ASSERT_TRUE (pumpUntil ([&]
                            { return session.picture()->safety.outputDriveMissing.isNotEmpty(); }));
    pump (200);
    const auto label = dynamic_cast<juce::Label*> (recorder.findChildWithID ("outputLabel"))->getText();
    EXPECT_TRUE (label.startsWith ("OUTPUT DRIVE MISSING (" + gone.getFullPathName() + ") | ")) << label;

    auto& rec = *dynamic_cast<juce::Button*> (recorder.findChildWithID ("recButton"));
    rec.triggerClick();
    pump (50);
    // "Don't record" must leave Sessions uncreated, so nothing is made on the drive beneath the
    // empty mount point.
    EXPECT_EQ (answerQuestion ("Don't record"), "The output folder's drive is not there");
    pump (50);
    EXPECT_FALSE (session.isRecording());
    EXPECT_FALSE (output.exists());

    rec.triggerClick();
    pump (50);
    // The other button names the drive FolderIdentity::driveOf finds for the output folder;
    // choosing it starts the take and creates Sessions there.
    const auto instead = FolderIdentity::driveOf (output).getFullPathName();
    EXPECT_EQ (answerQuestion ("Record on " + instead), "The output folder's drive is not there");
    pump (50);
    EXPECT_TRUE (session.isRecording());
    EXPECT_TRUE (output.isDirectory());
}

// CLEAR ALL asks first, and Ctrl-Z brings the tracks back; SAVE over a file
// that holds more tracks asks first, and keeping it keeps the file.
TEST (ProjectEditorWindow, ClearAllAndAShrinkingSaveAskFirst)
{
    TempFolder temp;
    const auto known = temp.get().getChildFile ("festival.molvane");
    auto festival = ProjectDef::makeDefault (24);
    ASSERT_TRUE (festival.saveToFile (known));

    ProjectEditorComponent editor;
    editor.setSize (960, 720);
    editor.setProject (festival);
    auto& clearAll = *dynamic_cast<juce::Button*> (editor.findChildWithID ("clearAllButton"));

    clearAll.triggerClick();
    pump (50);
    // "Keep them" leaves all 24 rows; the second click answers "Clear all" and leaves none.
    EXPECT_EQ (answerQuestion ("Keep them"), "Clear all tracks");
    pump (50);
    EXPECT_EQ (editor.getNumRows(), 24);

    clearAll.triggerClick();
    pump (50);
    EXPECT_EQ (answerQuestion ("Clear all"), "Clear all tracks");
    pump (50);
    EXPECT_EQ (editor.getNumRows(), 0);

    // Saving the empty project over the file asks; keeping it keeps 24 tracks.
    editor.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));
    pump (50);
    EXPECT_EQ (answerQuestion ("Keep the saved one"), "Save over the project");
    pump (50);
    ProjectDef saved;
    ASSERT_TRUE (saved.loadFromFile (known));
    EXPECT_EQ (saved.tracks.size(), 24u);

    // One Ctrl-Z restores the whole project, so clearing all was a single undo step and the
    // refused save added none.
    editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (editor.getProject(), festival);

    // One track fewer, saved over it on the answer.
    editor.getRow (23).deleteButton.triggerClick();
    pump (20);
    editor.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));
    pump (50);
    EXPECT_EQ (answerQuestion ("Save over it"), "Save over the project");
    pump (50);
    ASSERT_TRUE (saved.loadFromFile (known));
    EXPECT_EQ (saved.tracks.size(), 23u);

    // As many tracks: saved at once, no question.
    editor.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));
    pump (50);
    EXPECT_EQ (answerQuestion ("Save over it"), "<no question>");
}

TEST (ProjectEditorWindow, ASaveThatFailsSaysWhyWithoutHoldingTheCaller)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";

    SmallDisk volume ("1m");
    ASSERT_TRUE (volume.mounted);
    const auto known = volume.get().getChildFile ("gig.molvane");
    auto project = ProjectDef::makeDefault (2);
    ASSERT_TRUE (project.saveToFile (known));
    // 2 << 20 is 2,097,152 bytes, more than the 1m volume can hold, so writing it fills the disk.
    volume.get().getChildFile ("filler").replaceWithData (std::vector<char> (2 << 20).data(), 2 << 20); // the disk is full now

    ProjectEditorComponent editor;
    editor.setProject (project);
    // A hundred more tracks make the new file larger than the old one, so it cannot fit on the
    // full disk.
    editor.addTracksN (100);
    editor.saveProject(); // returns at once: the box waits on its own
    const auto boxes = takeMessageBoxes();
    // Exactly one box, titled Molvane, reports the failure.
    EXPECT_EQ (boxes.joinIntoString (","), "Molvane");
    ProjectDef reloaded;
    ASSERT_TRUE (reloaded.loadFromFile (known));
    EXPECT_EQ (reloaded.tracks.size(), 2u); // the old file stays whole
}

TEST (MainWindow, TabInATrackNameGoesToTheNextTracksName)
{
    TempSettings remembered;
    juce::AudioDeviceManager deviceManager;
    MainWindow window ("Molvane", deviceManager, *remembered.file);
    auto& editor = *contentOf<ProjectEditorComponent> (window);
    // The extra tracks give enough rows that reaching row 29 has to scroll the viewport, which the
    // check below expects.
    editor.addTracksN (32);
    pump (50);

    auto& first = editor.getRow (0).nameEditor;
    first.grabKeyboardFocus();
    // Keys go through the window's peer, as the system delivers them, so they reach whichever
    // component holds the focus.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // Rows 1 to 29 make 29 presses, moving the focus from row 0's name to row 29's.
    for (int row = 1; row < 30; ++row)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));

    EXPECT_TRUE (editor.getRow (29).nameEditor.hasKeyboardFocus (false));
    EXPECT_TRUE (editor.getRow (29).nameEditor.isShowing());
    EXPECT_GT (child<juce::Viewport> (editor, "viewport").getViewPositionY(), 0); // scrolled to it

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (editor.getRow (28).nameEditor.hasKeyboardFocus (false));
    // Row 28 shows "Track 29" because the default names count from one.
    EXPECT_EQ (editor.getRow (28).nameEditor.getText(), "Track 29"); // Tab typed nothing
}

// Alt-Up and Alt-Down in a track's name move the track with its input and
// arming, the focus going along; Ctrl-Z in a name undoes the project's edit;
// Alt-Insert puts a new track below, ready to be named.
TEST (MainWindow, AltUpAndDownInATrackNameMoveTheTrack)
{
    TempSettings remembered;
    juce::AudioDeviceManager deviceManager;
    MainWindow window ("Molvane", deviceManager, *remembered.file);
    auto& editor = *contentOf<ProjectEditorComponent> (window);
    auto project = ProjectDef::makeDefault (3);
    // The third track becomes Kick In on input 17, disarmed; the order lambda counts inputs from
    // one, so it reads "Kick In@18 off".
    project.tracks[2] = { "Kick In", 17, false };
    editor.setProject (project);
    pump (50);
    // Lists the project's tracks as name@input, inputs counted from one, with " off" for a
    // disarmed track.
    const auto order = [&editor]
    {
        juce::StringArray list;

        for (const auto& t : editor.getProject().tracks)
            list.add (t.name + "@" + juce::String (t.inputChannel + 1) + (t.armed ? "" : " off"));

        return list.joinIntoString (", ");
    };

    editor.getRow (2).nameEditor.grabKeyboardFocus();
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::KeyPress altUp (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0);

    // From row 2 one Alt-Up swaps Kick In with Track 02, and the focus follows to row 1.
    peer->handleKeyPress (altUp);
    EXPECT_EQ (order(), "Track 01@1, Kick In@18 off, Track 02@2");
    EXPECT_TRUE (editor.getRow (1).nameEditor.hasKeyboardFocus (false));
    peer->handleKeyPress (altUp);
    peer->handleKeyPress (altUp); // at the top: stays
    EXPECT_EQ (order(), "Kick In@18 off, Track 01@1, Track 02@2");

    // Two Ctrl-Z undo both moves and restore the starting order, so the Alt-Up at the top left no
    // undo step.
    peer->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    peer->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (order(), "Track 01@1, Track 02@2, Kick In@18 off");

    editor.getRow (0).nameEditor.grabKeyboardFocus();
    // Alt-Insert from row 0 puts the new track at row 1 with the focus in its name; it is named
    // "Track 02" and takes input 3, beside the existing Track 02 on input 2.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::insertKey, juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ (order(), "Track 01@1, Track 02@3, Track 02@2, Kick In@18 off");
    EXPECT_TRUE (editor.getRow (1).nameEditor.hasKeyboardFocus (false));
}

TEST (MainWindow, AQuitDuringATakeAsksAndTheFolderOutlivesTheScreen)
{
    TempFolder temp;
    RecorderWindow recorder;
    auto& window = recorder.window;
    window.getSession()->setOutputDirectory (temp.get());
    window.getSession()->execute (RecorderCommand::start (screenSource));

    // askThenQuit's action counts in place of a real quit, so the test can see whether the quit
    // went ahead while the window stays for the following steps.
    int quits = 0;
    const auto answer = [&] (const char* button)
    {
        window.askThenQuit ([&]
                            { ++quits; });
        pump (20);
        EXPECT_EQ (answerQuestion (button), "Stop the recording and quit Molvane?");
        pump (100);
    };

    // keepButton answers the question with the take kept, so no quit follows.
    answer (StopConfirmation::keepButton);
    EXPECT_TRUE (window.getSession()->isRecording());
    EXPECT_EQ (quits, 0);

    // Locked, the quit is refused without a question.
    window.getSession()->execute (RecorderCommand::lock (screenSource, true));
    window.askThenQuit ([&]
                        { ++quits; });
    pump (20);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (window.getSession()->isRecording());
    window.getSession()->execute (RecorderCommand::lock (screenSource, false));

    // The quit action runs after the click has returned, so the test waits for it; the default
    // project's eight tracks leave eight WAV files.
    answer (StopConfirmation::stopButton);
    EXPECT_TRUE (pumpUntil ([&]
                            { return quits == 1; }));
    EXPECT_EQ (temp.wavFiles().size(), 8);

    // "< EDIT" and back: the same folder.
    child<juce::Button> (*contentOf<RecorderComponent> (window), "editButton").triggerClick();
    pump (50);
    contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
    pump (20);
    EXPECT_EQ (window.getSession()->getOutputDirectory(), temp.get());
    EXPECT_EQ (child<juce::Label> (*contentOf<RecorderComponent> (window), "outputLabel").getTooltip(), temp.get().getFullPathName());
}

// A quit while a mirror that stopped answering still writes the last take
// asks whether to wait: "Quit now" quits at once and leaves it; waiting quits
// once the mirror is done.
TEST (MainWindow, AQuitWithTheMirrorStillWritingAsksWhetherToWait)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FUSE file system needs root";

    // While hung the mount stalls the mirror's writes, and answer() lets them go on, so each round
    // controls when the mirror finishes.
    HangingDisk disk;
    ASSERT_TRUE (disk.mounted);
    TempFolder temp;
    RecorderWindow recorder;
    auto& window = recorder.window;
    auto& session = *window.getSession();
    session.setOutputDirectory (temp.get());
    ASSERT_TRUE (session.setMirrorDirectory (disk.get()));
    int quits = 0;

    // Each round waits for the mirror to be ready, records, stalls the mirror, stops, then asks to
    // quit; the ASSERTs inside leave only the lambda, not the test.
    const auto quitAndAnswer = [&] (const char* button)
    {
        ASSERT_TRUE (pumpUntil ([&]
                                { return session.picture()->mirrorText.startsWith ("MIRROR OK"); }));
        ASSERT_TRUE (session.execute (RecorderCommand::start (screenSource)).succeeded());
        pump (300);
        disk.hang();
        session.execute (RecorderCommand::stop (screenSource));
        window.askThenQuit ([&]
                            { ++quits; });
        ASSERT_TRUE (pumpUntil ([]
                                { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));
        EXPECT_EQ (answerQuestion (button), "The mirror is still writing the last take");
        pump (300);
    };

    // "Quit now" quits at once and abandons the mirror, which then reports no writing; answer()
    // frees the disk before the next round.
    quitAndAnswer (MainWindow::quitNowButton);
    EXPECT_EQ (quits, 1);
    EXPECT_FALSE (session.isMirrorWriting());
    disk.answer();

    // Waiting keeps quits at 1 while the mirror is held; once the disk answers, the quit follows,
    // with a longer limit given for the mirror to finish.
    quitAndAnswer (MainWindow::waitForMirrorButton);
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (session.isMirrorWriting());
    disk.answer();
    EXPECT_TRUE (pumpUntil ([&]
                            { return quits == 2; },
                            10000));
}

TEST (RecorderScreen, TheDevicesRateAndInputsShowAndAProjectRateItDoesNotRunAtIsTold)
{
    ::setenv ("JACK_DEFAULT_SERVER", MOLVANE_JACK_SERVER, 1);
    // The JACK server named by MOLVANE_JACK_SERVER is made the default before the rig opens.
    JackRig rig;
    ASSERT_TRUE (rig.open().isEmpty());
    RecorderSession session (rig.deviceManager);
    RecorderComponent screen (session);
    // The expected input count is read from the device's active input channels rather than fixed.
    const auto inputs = juce::String (rig.deviceManager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits());

    // The same session loads each project in turn; the device label must read 48 kHz both times,
    // with the 96 kHz project rate added in amber and explained in the notice.
    for (const int projectRate : { 48000, 96000 })
    {
        auto project = ProjectDef::makeDefault (2);
        project.sampleRate = projectRate;
        session.loadProject (project);
        pump (150);
        const auto& device = child<juce::Label> (screen, "deviceLabel");
        const auto& notice = child<juce::Label> (screen, "noticeLabel");

        if (projectRate == 48000)
        {
            EXPECT_EQ (device.getText(), "48 kHz, " + inputs + " inputs");
            EXPECT_EQ (device.findColour (juce::Label::textColourId), StatusText::grey);
            EXPECT_EQ (notice.getText(), "");
        }
        else
        {
            EXPECT_EQ (device.getText(), "48 kHz (project 96 kHz), " + inputs + " inputs");
            EXPECT_EQ (device.findColour (juce::Label::textColourId), StatusText::amber);
            EXPECT_EQ (notice.getText(), "The project asks for 96 kHz, the device runs at 48 kHz: takes record at 48 kHz.");
        }
    }
}

TEST (MainWindow, ClosingDuringATakeCompletesTheFiles)
{
    TempFolder temp;
    ::setenv ("JACK_DEFAULT_SERVER", MOLVANE_JACK_SERVER, 1);
    JackRig rig;
    ASSERT_TRUE (rig.open().isEmpty());

    {
        TempSettings remembered;
        // The window uses the JACK rig's device manager, so the take records real audio.
        MainWindow window ("Molvane", rig.deviceManager, *remembered.file);
        contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
        pump (20);
        auto* recorder = contentOf<RecorderComponent> (window);
        ASSERT_NE (recorder, nullptr);
        window.getSession()->setOutputDirectory (temp.get());
        window.getSession()->execute (RecorderCommand::start (screenSource));
        // The pump gives the take time to gather audio; each file must later hold more than 48000
        // samples.
        pump (1500);
        ASSERT_TRUE (window.getSession()->isRecording());
    } // what the application's shutdown does after the close button

    // The closing brace destroyed the window in the middle of the take; the eight files must be
    // complete once the destruction has returned.
    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 8);

    for (const auto& f : files)
    {
        const auto wav = readWav (f);
        EXPECT_TRUE (wav.opened);
        EXPECT_GT (wav.samples.size(), 48000u);
        // soxi -s reads the sample count from the WAV header; matching the samples actually read
        // shows the header was finished for all the data written.
        EXPECT_EQ (runProgram ({ "soxi", "-s", f.getFullPathName() }).trim(), juce::String ((juce::int64) wav.samples.size()));
    }
}

namespace
{
// The first top-level DialogWindow with this title, or null when none is open.
juce::DialogWindow* findDialog (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->getName() == title)
            return w;

    return nullptr;
}

/** Opens the OSC dialog with the screen's button and returns its content. */
OscSettingsComponent* openOscDialog (RecorderComponent& recorder)
{
    // The pump lets the dialog open; null comes back when it did not, or when its content is not
    // an OscSettingsComponent.
    child<juce::Button> (recorder, "oscButton").triggerClick();
    pump (100);
    auto* dialog = findDialog ("OSC Connection");
    return dialog != nullptr ? dynamic_cast<OscSettingsComponent*> (dialog->getContentComponent()) : nullptr;
}

void fillOscDialog (OscSettingsComponent& settings, const char* receive, const char* host, const char* send)
{
    child<juce::TextEditor> (settings, "receivePortEditor").setText (receive, false);
    child<juce::TextEditor> (settings, "controllerIpEditor").setText (host, false);
    child<juce::TextEditor> (settings, "controllerPortEditor").setText (send, false);
}

juce::uint32 oscButtonColour (RecorderComponent& recorder)
{
    // The button's colour as ARGB, so it can be compared exactly with the values the tests expect.
    return child<juce::TextButton> (recorder, "oscButton").findColour (juce::TextButton::buttonColourId).getARGB();
}
} // namespace

TEST (RecorderScreen, TheFolderWindowLeavesStopWithinReachAndChoosesATypedFolder)
{
    TempFolder temp;
    juce::AudioDeviceManager deviceManager;
    RecorderSession session (deviceManager);
    RecorderComponent screen (session);
    // The output folder does not exist yet, and a take is running when the folder window opens.
    session.setOutputDirectory (temp.get().getChildFile ("not yet"));
    session.execute (RecorderCommand::start (screenSource));

    child<juce::Button> (screen, "outputButton").triggerClick();
    pump (100);
    auto* window = findDialog (FolderChooser::title);
    ASSERT_NE (window, nullptr);
    // No modal component while the folder window shows, so REC on the screen behind still takes
    // clicks and ends the take.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    pump (ClickGuard::quietMs);
    child<juce::Button> (screen, "recButton").triggerClick();
    pump (20);
    EXPECT_FALSE (session.isRecording());
    finishTake (session);

    auto& chooser = *dynamic_cast<FolderChooser*> (window->getContentComponent());
    const auto typed = temp.get().getChildFile ("Gig 12");
    ASSERT_TRUE (typed.createDirectory().wasOk());

    // The chooser's first child holds its text editors; each gets the typed path, which exists,
    // before Choose is clicked.
    for (auto* editor : chooser.getChildComponent (0)->getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (editor))
            box->setText (typed.getFullPathName(), false);

    child<juce::Button> (chooser, "chooseButton").triggerClick();
    pump (100);
    EXPECT_EQ (session.getOutputDirectory(), typed);
    EXPECT_EQ (findDialog (FolderChooser::title), nullptr);
    EXPECT_EQ (child<juce::Label> (screen, "outputLabel").getTooltip(), typed.getFullPathName());
}

TEST (OscDialog, ConnectAppliesThroughTheWindowAndEscapeChangesNothing)
{
    juce::AudioDeviceManager deviceManager;
    TempSettings remembered;
    MainWindow window ("Molvane", deviceManager, *remembered.file);
    contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
    pump (20);
    auto* recorder = contentOf<RecorderComponent> (window);
    ASSERT_NE (recorder, nullptr);
    TempFolder takes;
    auto& session = *window.getSession();
    session.setOutputDirectory (takes.get());
    // The button starts in the colour the table below expects for the default host.
    EXPECT_EQ (oscButtonColour (*recorder), 0xff1a2a1au);

    // The dialog shows the screen's values; Escape drops what was typed.
    auto* settings = openOscDialog (*recorder);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (child<juce::TextEditor> (*settings, "receivePortEditor").getText(), "8000");
    EXPECT_EQ (child<juce::TextEditor> (*settings, "controllerIpEditor").getText(), "127.0.0.1");
    EXPECT_EQ (child<juce::TextEditor> (*settings, "controllerPortEditor").getText(), "9001");
    fillOscDialog (*settings, "9000", "10.1.1.1", "9002");
    // Escape closes the dialog through juce::Component's keyPressed without applying anything
    // typed.
    static_cast<juce::Component*> (findDialog ("OSC Connection"))->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (100);
    EXPECT_EQ (findDialog ("OSC Connection"), nullptr);
    EXPECT_EQ (session.getRemoteSettings().oscReceivePort, 8000);
    EXPECT_EQ (session.getRemoteSettings().oscHost, "127.0.0.1");
    EXPECT_EQ (oscButtonColour (*recorder), 0xff1a2a1au);

    struct Case
    {
        const char* receive;
        const char* host;
        const char* send;
        int receivePort; // what the screen holds afterwards
        const char* storedHost;
        juce::uint32 colour;
    };

    // The last case uses a port known to be free, so the rebuilt controller can listen there and
    // be reached below.
    const int lastPort = freePort (true);
    const auto lastPortText = juce::String (lastPort).toStdString();

    const Case cases[] = {
        { "   9000", "127.0.0.1", "9001", 9000, "127.0.0.1", 0xff1a2a1a },
        { "8000x", "  192.168.1.20 ", "9002", 8000, "192.168.1.20", 0xff1a3a1a },
        { "abc", "localhost", "9001", 8000, "192.168.1.20", 0xff1a3a1a }, // refused: nothing changes
        { "9100", "localhost", "9001", 9100, "localhost", 0xff1a2a1a },
        { "9100", "my host", "9001", 9100, "my host", 0xff1a3a1a },
        { "70000", "LOCALHOST", "9001", 70000, "LOCALHOST", 0xff1a3a1a },
        { lastPortText.c_str(), "127.0.0.1", "9001", lastPort, "127.0.0.1", 0xff1a2a1a },
    };

    // Each case opens the dialog afresh through the screen's button and fills all three fields.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.receive) + "|" + c.host);
        settings = openOscDialog (*recorder);
        ASSERT_NE (settings, nullptr);
        fillOscDialog (*settings, c.receive, c.host, c.send);
        child<juce::Button> (*settings, "connectButton").triggerClick();
        pump (100);

        // The dialog closes on Connect, even in the refused abc case.
        EXPECT_EQ (findDialog ("OSC Connection"), nullptr);
        EXPECT_EQ (session.getRemoteSettings().oscReceivePort, c.receivePort);
        EXPECT_EQ (session.getRemoteSettings().oscHost, c.storedHost);
        EXPECT_EQ (oscButtonColour (*recorder), c.colour);
    }

    // The window rebuilt the controller on the new port; the old one is gone.
    ASSERT_TRUE (oscSend (lastPort, "/record"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return session.isRecording(); }));
    // A 12-byte OSC /stop without arguments, sent by hand to the old port 8000; the take must go
    // on, since nothing listens there any more.
    const std::string stop ("/stop\0\0\0,\0\0\0", 12);
    juce::DatagramSocket local;
    EXPECT_EQ (local.write ("127.0.0.1", 8000, stop.data(), (int) stop.size()), 12);
    pump (300);
    EXPECT_TRUE (session.isRecording());

    // The HTTP server was left alone.
    EXPECT_NE (httpExchange (8080, "GET /_/TRANSPORT HTTP/1.1\r\n\r\n").find ("TRANSPORT\t5\t"), std::string::npos);
    ASSERT_TRUE (oscSend (lastPort, "/stop"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! session.isRecording(); }));

    // Back to the editor: no endpoints; the next screen starts from the defaults.
    // The take's files are written out first, which takes longer under the sanitizers.
    child<juce::Button> (*recorder, "editButton").triggerClick();
    // The session goes only after the take's files are written, so the test waits for that rather
    // than pumping for a fixed time.
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.getSession() == nullptr; }));
    // With the session gone, port 8080 refuses connections.
    EXPECT_EQ (httpExchange (8080, "GET / HTTP/1.0\r\n\r\n"), "<no connection>");
    contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
    pump (20);
    recorder = contentOf<RecorderComponent> (window);
    ASSERT_NE (recorder, nullptr);
    settings = openOscDialog (*recorder);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (child<juce::TextEditor> (*settings, "receivePortEditor").getText(), "8000");
    EXPECT_EQ (child<juce::TextEditor> (*settings, "controllerIpEditor").getText(), "127.0.0.1");
    Dialogs::closeWindowOf (*settings);
    pump (100);
    EXPECT_EQ (findDialog ("OSC Connection"), nullptr);
}
