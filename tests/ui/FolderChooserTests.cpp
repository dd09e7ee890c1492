// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MessageLoop.h"
#include "support/TestFiles.h"
#include "ui/FolderChooser.h"

#include <gtest/gtest.h>

namespace
{
/** A chooser on a folder, with what it chose (nothing yet: none). */
struct Chooser
{
    explicit Chooser (const juce::File& folder) : chooser (folder)
    {
        chooser.onChoose = [this] (const juce::File& f)
        {
            chosen = f;
            ++choices;
        };
    }

    void type (const juce::String& text)
    {
        for (auto* c : child (chooser, "browser").getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (c))
                box->setText (text, false);
    }

    void click (const juce::String& id)
    {
        child<juce::Button> (chooser, id).triggerClick();
        pump (20);
    }

    juce::String message() { return child<juce::Label> (chooser, "messageLabel").getText(); }
    bool makeOffered() { return child (chooser, "makeButton").isVisible(); }

    FolderChooser chooser;
    juce::File chosen;
    int choices = 0;
};
} // namespace

// A typed folder is never swapped for the one shown: one that is there is
// chosen; a missing one is offered to be made, and made; one in a missing
// parent (a drive not mounted) or one that cannot be made is refused with the
// reason, and nothing is made or chosen.
TEST (FolderChooser, ATypedFolderIsChosenMadeOrRefusedWithItsReasonNeverSwapped)
{
    TempFolder temp;
    const auto there = temp.get().getChildFile ("Gig 12");
    ASSERT_TRUE (there.createDirectory().wasOk());

    struct Case
    {
        juce::File typed;
        bool chosen, offered;
        const char* says;
    };

    const auto missing = temp.get().getChildFile ("Gig 13");
    const auto unmounted = temp.get().getChildFile ("usb-drive").getChildFile ("Gig");
    const auto tooLong = temp.get().getChildFile (juce::String::repeatedString ("x", 300));
    const auto aFile = temp.get().getChildFile ("notes.txt");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    for (const auto& c : { Case { there, true, false, "" },
                           Case { missing, false, true, "There is no folder " },
                           Case { unmounted, false, false, ": is its drive there?" },
                           Case { aFile, false, false, " is a file, not a folder." } })
    {
        SCOPED_TRACE (c.typed.getFullPathName());
        Chooser s (temp.get());
        s.type (c.typed.getFullPathName());
        s.click ("chooseButton");
        EXPECT_EQ (s.choices, c.chosen ? 1 : 0);
        EXPECT_EQ (s.chosen, c.chosen ? c.typed : juce::File());
        EXPECT_EQ (s.makeOffered(), c.offered);
        EXPECT_TRUE (s.message().contains (c.says)) << s.message();
    }

    EXPECT_FALSE (missing.exists());
    EXPECT_FALSE (unmounted.getParentDirectory().exists());

    // MAKE FOLDER makes the offered folder and chooses it.
    Chooser make (temp.get());
    make.type (missing.getFullPathName());
    make.click ("chooseButton");
    make.click ("makeButton");
    EXPECT_TRUE (missing.isDirectory());
    EXPECT_EQ (make.chosen, missing);

    // One the file system refuses: the reason, and nothing chosen.
    Chooser refused (temp.get());
    refused.type (tooLong.getFullPathName());
    refused.click ("chooseButton");
    refused.click ("makeButton");
    EXPECT_EQ (refused.choices, 0);
    EXPECT_TRUE (refused.message().startsWith ("Could not make ")) << refused.message();
    EXPECT_FALSE (tooLong.exists());
}

// NEW FOLDER makes a folder in the one shown, named as typed or "New folder",
// and opens it, so that CHOOSE takes it.
TEST (FolderChooser, NewFolderMakesOneInTheFolderShownAndOpensIt)
{
    TempFolder temp;
    Chooser s (temp.get());
    s.click ("newFolderButton");
    EXPECT_TRUE (temp.get().getChildFile ("New folder").isDirectory());
    s.click ("newFolderButton");
    const auto second = temp.get().getChildFile ("New folder").getChildFile ("New folder");
    EXPECT_TRUE (second.isDirectory()) << "the second is made in the first, which is shown";

    Chooser named (temp.get());
    named.type ("Festival 2027");
    named.click ("newFolderButton");
    const auto festival = temp.get().getChildFile ("Festival 2027");
    EXPECT_TRUE (festival.isDirectory());
    EXPECT_EQ (named.message(), "Made " + festival.getFullPathName() + ".");
    named.click ("chooseButton");
    EXPECT_EQ (named.chosen, festival);
}
