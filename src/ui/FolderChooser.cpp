// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderChooser.h"
#include "Dialogs.h"

namespace
{
// A folder not made yet opens at the nearest one that is there.
juce::File nearestExisting (juce::File folder)
{
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}
} // namespace

FolderChooser::FolderChooser (const juce::File& initialFolder)
    : browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, nearestExisting (initialFolder), nullptr, nullptr)
{
    browser.setComponentID ("browser");
    chooseButton.setComponentID ("chooseButton");
    cancelButton.setComponentID ("cancelButton");
    chooseButton.onClick = [this]
    { choose(); };
    cancelButton.onClick = [this]
    { Dialogs::closeWindowOf (*this); };

    for (auto* child : std::initializer_list<juce::Component*> { &browser, &chooseButton, &cancelButton })
        addAndMakeVisible (child);

    setSize (560, 420);
}

void FolderChooser::offerNone (const juce::String& text)
{
    noneButton.setButtonText (text);
    noneButton.setComponentID ("noneButton");
    noneButton.onClick = [this]
    {
        if (onChoose)
            onChoose ({});

        Dialogs::closeWindowOf (*this);
    };
    addAndMakeVisible (noneButton);
}

// The highlighted folder, or the one typed, or else the folder shown.
void FolderChooser::choose()
{
    const auto chosen = browser.getSelectedFile (0);
    const auto folder = chosen.isDirectory() ? chosen : browser.getRoot();

    if (onChoose && folder.isDirectory())
        onChoose (folder);

    Dialogs::closeWindowOf (*this);
}

void FolderChooser::resized()
{
    auto area = getLocalBounds().reduced (8);
    auto buttons = area.removeFromBottom (28);
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (8);
    chooseButton.setBounds (buttons.removeFromRight (90));
    noneButton.setBounds (buttons.removeFromLeft (110));
    area.removeFromBottom (8);
    browser.setBounds (area);
}
