// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The recorder screen where it needs a display (message boxes) or a real audio
// server. Runs under the Xvfb fixture.
#include "app/MainWindow.h"
#include "jack/JackRig.h"
#include "support/MessageLoop.h"
#include "support/TestFiles.h"
#include "ui/ProjectEditorComponent.h"
#include "ui/RecorderComponent.h"
#include "ui/RecordingHelp.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace
{
// The titles of the message boxes on screen; then closes them.
juce::StringArray takeMessageBoxes()
{
    pump (50);
    juce::StringArray titles;

    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            titles.add (box->getName());

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pump (50);
    return titles;
}

/** A tmpfs of the given size (it takes memory only for what is written). */
struct Volume
{
    explicit Volume (const char* size)
    {
        mounted = ::mount ("tmpfs", folder.get().getFullPathName().toRawUTF8(), "tmpfs", 0, (juce::String ("size=") + size).toRawUTF8()) == 0;
    }

    ~Volume()
    {
        if (mounted)
            ::umount (folder.get().getFullPathName().toRawUTF8());
    }

    TempFolder folder;
    bool mounted = false;
};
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

    for (const auto& c : { Case { "150m", false, true }, Case { "1g", true, true }, Case { "9g", true, false } })
    {
        SCOPED_TRACE (c.size);
        Volume volume (c.size);
        ASSERT_TRUE (volume.mounted);

        juce::AudioDeviceManager deviceManager;
        RecorderComponent screen (deviceManager);
        auto project = ProjectDef::makeDefault (3);
        project.tracks[2].armed = false;
        screen.loadProject (project);
        screen.setOutputDirectory (volume.folder.get().getChildFile ("takes"));
        ASSERT_EQ (screen.estimatedBytesPerSecond(), 288000);

        screen.triggerRecord();
        EXPECT_EQ (screen.engine.recording.load(), c.starts);
        EXPECT_TRUE (volume.folder.get().getChildFile ("takes").isDirectory()); // made before the check

        const auto boxes = takeMessageBoxes();
        EXPECT_EQ (boxes.size(), c.warns ? 1 : 0);

        EXPECT_EQ (boxes.joinIntoString (","), c.warns ? "Molvane" : "");

        screen.triggerStop();
    }
}

TEST (RecorderScreen, TheRecordingHelpWindowOpensAndEscapeClosesIt)
{
    RecorderComponent::showRecordingHelp();
    pump (100);

    juce::DialogWindow* help = nullptr;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->getName() == "Recording Help")
            help = w;

    ASSERT_NE (help, nullptr);
    auto* editor = dynamic_cast<juce::TextEditor*> (help->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), RecordingHelp::getText());
    EXPECT_TRUE (help->isResizable());

    juce::Component::SafePointer<juce::DialogWindow> watch (help);
    static_cast<juce::Component*> (help)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (100);
    EXPECT_EQ (watch.getComponent(), nullptr);
}

namespace
{
template <typename Type>
Type* contentOf (juce::DocumentWindow& window)
{
    return dynamic_cast<Type*> (window.getContentComponent());
}
} // namespace

TEST (MainWindow, SwitchesScreensAndKeepsTheLastProject)
{
    juce::AudioDeviceManager deviceManager;
    MainWindow window ("Molvane", deviceManager);

    auto* editor = contentOf<ProjectEditorComponent> (window);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window.getName(), "Molvane - Project Editor");
    EXPECT_EQ (editor->getProject().tracks.size(), 8u);
    EXPECT_TRUE (window.isResizable());

    // RECORD (here by Ctrl-R) hands the edited project over.
    dynamic_cast<juce::TextEditor*> (editor->findChildWithID ("nameEditor"))->setText ("Gig", false);
    editor->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
    pump (20);
    auto* recorder = contentOf<RecorderComponent> (window);
    ASSERT_NE (recorder, nullptr);
    EXPECT_EQ (window.getName(), "Molvane - Gig");
    EXPECT_EQ (recorder->engine.trackCount(), 8);

    // "< EDIT" returns to the same project.
    dynamic_cast<juce::Button*> (recorder->findChildWithID ("editButton"))->triggerClick();
    pump (20);
    editor = contentOf<ProjectEditorComponent> (window);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window.getName(), "Molvane - Project Editor");
    EXPECT_EQ (editor->getProject().name, "Gig");

    // A project without tracks comes back as eight default tracks.
    editor->rebuildRows();
    dynamic_cast<juce::Button*> (editor->findChildWithID ("recordButton"))->triggerClick();
    pump (20);
    ASSERT_NE (contentOf<RecorderComponent> (window), nullptr);
    dynamic_cast<juce::Button*> (contentOf<RecorderComponent> (window)->findChildWithID ("editButton"))->triggerClick();
    pump (20);
    EXPECT_EQ (contentOf<ProjectEditorComponent> (window)->getProject().tracks, ProjectDef::makeDefault (8).tracks);
}

TEST (MainWindow, ClosingDuringATakeCompletesTheFiles)
{
    TempFolder temp;
    ::setenv ("JACK_DEFAULT_SERVER", MOLVANE_JACK_SERVER, 1);
    JackRig rig;
    ASSERT_TRUE (rig.open().isEmpty());

    {
        MainWindow window ("Molvane", rig.deviceManager);
        contentOf<ProjectEditorComponent> (window)->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 'r'));
        pump (20);
        auto* recorder = contentOf<RecorderComponent> (window);
        ASSERT_NE (recorder, nullptr);
        recorder->setOutputDirectory (temp.get());
        recorder->triggerRecord();
        pump (1500);
        ASSERT_TRUE (recorder->engine.recording.load());
    } // what the application's shutdown does after the close button

    const auto files = temp.wavFiles();
    ASSERT_EQ (files.size(), 8);

    for (const auto& f : files)
    {
        const auto wav = readWav (f);
        EXPECT_TRUE (wav.opened);
        EXPECT_GT (wav.samples.size(), 48000u);
        EXPECT_EQ (runProgram ({ "soxi", "-s", f.getFullPathName() }).trim(), juce::String ((juce::int64) wav.samples.size()));
    }
}
