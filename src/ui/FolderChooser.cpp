// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderChooser.h"
#include "Dialogs.h"
#include "platform/JuceCompat.h"

namespace
{
// The message label shows one of these two colours: told for plain information and for the offer
// to make a folder, refused for any reason a folder cannot be chosen or made.
const juce::Colour told { 0xffcfcfcf }, refused { 0xffff6060 };

// A folder not made yet opens at the nearest one that is there.
juce::File nearestExisting (juce::File folder)
{
    // The loop climbs parents until one is a directory. The second test stops it at the filesystem
    // root, whose parent is itself. For example, /media/disk/takes with no /media/disk gives
    // /media.
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}
} // namespace

// The browser starts in the nearest folder that exists; no file filter or preview component is
// given.
FolderChooser::FolderChooser (const juce::File& initialFolder)
    : browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, nearestExisting (initialFolder), nullptr, nullptr)
{
    browser.setComponentID ("browser");
    messageLabel.setComponentID ("messageLabel");
    messageLabel.setFont (JuceCompat::font (13.0f));
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    chooseButton.setComponentID ("chooseButton");
    cancelButton.setComponentID ("cancelButton");
    makeButton.setComponentID ("makeButton");
    newFolderButton.setComponentID ("newFolderButton");
    newFolderButton.setTooltip ("Makes a folder in the one shown, named as typed in the box (else \"New folder\"), and opens it");
    chooseButton.onClick = [this]
    { choose(); };
    cancelButton.onClick = [this]
    { Dialogs::closeWindowOf (*this); };
    makeButton.onClick = [this]
    { makeOffered(); };
    newFolderButton.onClick = [this]
    { newFolder(); };

    for (auto* child : std::initializer_list<juce::Component*> { &browser, &messageLabel, &chooseButton, &cancelButton, &makeButton, &newFolderButton })
        addAndMakeVisible (child);

    // MAKE FOLDER stays hidden until choose() finds a missing folder whose parent exists.
    makeButton.setVisible (false);
    setSize (560, 460);
}

// This may be called after construction. resized() runs again so the new button gets its place at
// once, without waiting for a size change.
void FolderChooser::offerNone (const juce::String& text)
{
    noneButton.setButtonText (text);
    noneButton.setComponentID ("noneButton");
    // Choosing "none" hands onChoose an empty File, then closes the window as a real choice would.
    noneButton.onClick = [this]
    {
        if (onChoose)
            onChoose ({});

        Dialogs::closeWindowOf (*this);
    };
    addAndMakeVisible (noneButton);
    resized();
}

// The typed or highlighted folder, or the one shown when nothing is typed.
void FolderChooser::choose()
{
    const auto folder = browser.getSelectedFile (0);
    const auto path = folder.getFullPathName();

    if (folder.isDirectory())
        return finish (folder);

    // The offer is withdrawn first, so a MAKE FOLDER left from an earlier path never stands beside
    // a refusal of this one.
    makeButton.setVisible (false);

    if (folder.exists())
        return say (path + " is a file, not a folder.", refused);

    // No offer is made when the parent is missing. make() would refuse in that case anyway.
    if (! folder.getParentDirectory().isDirectory())
        return say ("There is no folder " + path + ", nor " + folder.getParentDirectory().getFullPathName() + ": is its drive there?", refused);

    // The missing path is kept for makeOffered(), so the folder made is the one named in the
    // message, even if the name box changes afterwards.
    offered = folder;
    makeButton.setVisible (true);
    say ("There is no folder " + path + ". Make folder \"" + folder.getFileName() + "\" there?", told);
}

void FolderChooser::makeOffered()
{
    // make() shows its own failure. On success the new folder is chosen and the window closes.
    if (make (offered))
        finish (offered);
}

// In the folder shown, named as typed, or "New folder" (then "New folder (2)" ...).
void FolderChooser::newFolder()
{
    const auto typed = browser.getSelectedFile (0);
    const auto root = browser.getRoot();
    // The typed name is used only when it lies directly in the shown folder and does not exist
    // yet; otherwise a free name is taken. For example, typing "Takes" in /home/a gives
    // /home/a/Takes, but if Takes exists the result is "New folder", or "New folder (2)" if that
    // exists too.
    const auto folder = typed.getParentDirectory() == root && ! typed.exists() ? typed : root.getNonexistentChildFile ("New folder", {}, true);

    if (! make (folder))
        return;

    // Showing the new folder with an empty name box lets a following CHOOSE take the folder just
    // made.
    browser.setRoot (folder);
    browser.setFileName ({});
    say ("Made " + folder.getFullPathName() + ".", told);
}

bool FolderChooser::make (const juce::File& folder)
{
    // The parent is checked here because createDirectory would also make any missing parents.
    if (! folder.getParentDirectory().isDirectory())
    {
        say ("There is no folder " + folder.getParentDirectory().getFullPathName() + " to make it in.", refused);
        return false;
    }

    // A failure such as missing permission shows the system's message in red and returns false, so
    // the caller goes no further.
    if (const auto made = folder.createDirectory(); made.failed())
    {
        say ("Could not make " + folder.getFullPathName() + ": " + made.getErrorMessage(), refused);
        return false;
    }

    return true;
}

void FolderChooser::finish (const juce::File& folder)
{
    // onChoose may be unset; the window closes either way.
    if (onChoose)
        onChoose (folder);

    Dialogs::closeWindowOf (*this);
}

void FolderChooser::say (const juce::String& text, juce::Colour colour)
{
    messageLabel.setText (text, juce::dontSendNotification);
    messageLabel.setColour (juce::Label::textColourId, colour);
}

void FolderChooser::resized()
{
    // From the bottom: a 28-pixel button row (CANCEL, CHOOSE, MAKE FOLDER from the right; NEW
    // FOLDER and the none button from the left), then a 36-pixel message line, and the browser
    // takes the rest. Hidden buttons keep their slots.
    auto area = getLocalBounds().reduced (8);
    auto buttons = area.removeFromBottom (28);
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (8);
    chooseButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (8);
    makeButton.setBounds (buttons.removeFromRight (110));
    newFolderButton.setBounds (buttons.removeFromLeft (100));
    buttons.removeFromLeft (8);
    noneButton.setBounds (buttons.removeFromLeft (110));
    area.removeFromBottom (4);
    messageLabel.setBounds (area.removeFromBottom (36));
    area.removeFromBottom (4);
    browser.setBounds (area);
}
