// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecordingHelp.h"

#include <gtest/gtest.h>

TEST (RecordingHelp, ThirtySixLinesWithNoLineFeedAfterTheLast)
{
    const auto text = RecordingHelp::getText();
    const auto lines = juce::StringArray::fromLines (text);

    EXPECT_EQ (lines.size(), 36);
    EXPECT_EQ (lines[0], "MOLVANE HELP");
    EXPECT_EQ (lines[12], "- Buffer margin: 10.9s at 48 kHz, 5.4s at 96 kHz, 2.7s at 192 kHz.");
    EXPECT_EQ (lines[35], "- Test with the real track count before a critical job.");
    EXPECT_TRUE (text.endsWith ("critical job."));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_EQ (text.length(), 1002);

    for (const int empty : { 1, 5, 9, 13, 19, 27, 31 })
        EXPECT_TRUE (lines[empty].isEmpty()) << empty;
}

TEST (RecordingHelp, TheViewIsReadOnlyWithoutCaretAndHoldsTheText)
{
    const auto editor = RecordingHelp::createContent();

    EXPECT_EQ (editor->getText(), RecordingHelp::getText());
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_FALSE (editor->isCaretVisible());
    EXPECT_TRUE (editor->isMultiLine());
    EXPECT_EQ (editor->getWidth(), 540);
    EXPECT_EQ (editor->getHeight(), 430);

    editor->keyPressed (juce::KeyPress ((int) 'x', {}, (juce::juce_wchar) 'x'));
    EXPECT_EQ (editor->getText(), RecordingHelp::getText());
}
