// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "Select output directory" tool window: a folder browser
    (a path may be typed into its name box) with NEW FOLDER, CHOOSE and
    CANCEL. CHOOSE takes the typed or highlighted folder, else the one shown;
    a typed folder that is not there is never swapped for another: the window
    offers to make it (MAKE FOLDER) when its parent is there, and says why
    when it cannot be made or chosen. Nothing is made in a parent that is
    missing, so that a drive not mounted never turns into a folder on the
    system disk. It lives in a window that is not modal (Dialogs::launch), so
    that choosing a folder for the next take never takes STOP out of reach.
    Message thread. */
class FolderChooser final : public juce::Component
{
public:
    static constexpr const char* title = "Select output directory";
    static constexpr const char* mirrorTitle = "Select mirror directory";

    explicit FolderChooser (const juce::File& initialFolder);

    /** Called with the chosen folder, which exists; then the window closes. */
    std::function<void (const juce::File&)> onChoose;

    /** Shows a button of that text that calls onChoose with juce::File(). */
    void offerNone (const juce::String& text);

    void resized() override;

private:
    void choose();
    void makeOffered();
    void newFolder();
    bool make (const juce::File& folder);
    void finish (const juce::File& folder);
    void say (const juce::String& text, juce::Colour colour);

    juce::FileBrowserComponent browser;
    juce::Label messageLabel;
    juce::TextButton chooseButton { "CHOOSE" }, cancelButton { "CANCEL" }, makeButton { "MAKE FOLDER" }, newFolderButton { "NEW FOLDER" }, noneButton;
    juce::File offered; // the missing folder MAKE FOLDER makes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderChooser)
};
