// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "Select output directory" tool window: a folder browser
    (a path may be typed into its name box) with CHOOSE and CANCEL. It lives in
    a window that is not modal (Dialogs::launch), so that choosing a folder
    for the next take never takes STOP out of reach. Message thread. */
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

    juce::FileBrowserComponent browser;
    juce::TextButton chooseButton { "CHOOSE" }, cancelButton { "CANCEL" }, noneButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderChooser)
};
