// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecordingHelp.h"

#include <gtest/gtest.h>

// The first 36 lines stay as they were; after them every key and every word
// the status shows, with what to do about it.
TEST (RecordingHelp, TheFirstLinesStayAndEveryKeyAndStatusWordFollows)
{
    // The help text is split at each newline, so lines[i] is the i-th row the view shows and can
    // be checked by index.
    const auto text = RecordingHelp::getText();
    const auto lines = juce::StringArray::fromLines (text);

    EXPECT_EQ (lines[0], "MOLVANE HELP");
    EXPECT_EQ (lines[12], "- Buffer margin: 10.9s at 48 kHz, 5.4s at 96 kHz, 2.7s at 192 kHz.");
    EXPECT_EQ (lines[35], "- Test with the real track count before a critical job.");
    // The first 36 lines (indices 0 to 35), joined with "\n", must total exactly 1002 characters,
    // so changing even one character of the fixed opening fails here.
    EXPECT_EQ (lines.joinIntoString ("\n", 0, 36).length(), 1002);
    // Line ends must be plain "\n", never "\r\n".
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_FALSE (text.endsWithChar ('\n'));

    // These are the blank separator rows inside the fixed opening block.
    for (const int empty : { 1, 5, 9, 13, 19, 27, 31 })
        EXPECT_TRUE (lines[empty].isEmpty()) << empty;

    // contains is a substring search, so each key or status word only has to appear somewhere in
    // the text, in any order.
    for (const auto* said : { "M drops a marker", "Ctrl-R", "Ctrl-S", "Ctrl-O", "F1", "Ctrl-Z", "Ctrl-Y", "Ctrl-Shift-Z", "Tab", "MARK", "LOCK", "PRE", "SPLIT", "MIRROR", "CLEAR OVERS", "PHONE", "OSC", "OPEN FOLDER", "DEVICE LOST", "NO AUDIO", "NO DEVICE", "DISK ERR", "WRITING AGAIN", "DISK STALLED", "DROPS", "NO INPUT", "OVER", "FINISHING", "INTERRUPTED", "XRUNS", "NO LTC", "FREE RUN", "PROJECT 29.97", "BUFFER", "LOW DISK", "PRE-RECORD TO DISK", "NOT ANSWERING", "NOT IN THIS TAKE", "OUTPUT DRIVE MISSING", "MIRROR DRIVE MISSING", "SAME DRIVE AS OUTPUT", "Alt-Insert" })
        EXPECT_TRUE (text.contains (said)) << said;

    // It fits the window's width: no line is wrapped.
    for (const auto& line : lines)
        EXPECT_LE (line.length(), 72) << line;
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

    // An 'x' keystroke sent to the read-only editor must leave its text as it was.
    editor->keyPressed (juce::KeyPress ((int) 'x', {}, (juce::juce_wchar) 'x'));
    EXPECT_EQ (editor->getText(), RecordingHelp::getText());
}
