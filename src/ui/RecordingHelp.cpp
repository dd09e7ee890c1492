// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingHelp.h"
#include "Dialogs.h"
#include "platform/JuceCompat.h"

namespace RecordingHelp
{
juce::String getText()
{
    // Each entry becomes one line of the help, in this order; an empty entry gives a blank line
    // between sections, and an entry that starts with two spaces carries on the bullet above it,
    // so the text under the "- " lines up in the monospaced font set in createContent.
    const char* const lines[] = {
        "MOLVANE HELP",
        "",
        "Recording",
        "- Writes one mono WAV/BWF 24-bit file for each armed track.",
        "- Each project track is mapped to one hardware input channel.",
        "",
        "Video reference",
        "- Project frame rate is saved in metadata; default is 25 fps.",
        "- BWF time reference remains sample-accurate.",
        "",
        "Safety buffer",
        "- Each armed track has its own disk ring buffer.",
        "- Buffer margin: 10.9s at 48 kHz, 5.4s at 96 kHz, 2.7s at 192 kHz.",
        "",
        "Auto split",
        "- Default is OFF: one WAV per armed track.",
        "- Button cycles OFF, 60m, 90m, 120m before recording.",
        "- When enabled, files use part001, part002, etc.",
        "- BWF time reference keeps split parts aligned.",
        "",
        "Status",
        "- OK: normal.",
        "- BUFFER: disk is falling behind.",
        "- DROPS: samples were lost.",
        "- DISK ERR: write error.",
        "- LOW DISK: disk space is low.",
        "- SEG: current split segment.",
        "",
        "Space at 48 kHz / 24 bit",
        "- About 0.52 GB per hour per track.",
        "- 32 tracks for 8 hours: about 133 GB.",
        "",
        "For long sessions",
        "- Use a fast local SSD.",
        "- Disable sleep/updates.",
        "- Test with the real track count before a critical job.",
        "",
        "Keys",
        "- Recorder: M drops a marker. REC and STOP take no key: click them.",
        "- Editor: Ctrl-R records, Ctrl-S saves, Ctrl-O opens, F1 shows this.",
        "- Editor: Ctrl-Z undoes an edit, Ctrl-Y or Ctrl-Shift-Z redoes it;",
        "  Tab and Shift-Tab go to the next or previous track's name;",
        "  in a track's name Alt-Up and Alt-Down move it, Alt-Insert (or",
        "  its row's +) puts a new track below it. An input's light is green",
        "  while a signal arrives; its list names what feeds it.",
        "",
        "Recorder controls",
        "- REC/STOP: a click right after it changed is ignored.",
        "- MARK: a marker now (M). LOCK: the mouse stops no take, arms nothing.",
        "- PRE: a take begins with up to that much of what came before REC.",
        "- SPLIT: parts of 60, 90 or 120 minutes, aligned to the sample.",
        "- MIRROR: every file in a second folder too, best on another drive.",
        "- CLEAR OVERS: clears the OVER marks (a click on one clears its track).",
        "- METERS/TRACKS: the meter bridge or the track rows.",
        "- PHONE: the phone page's port and PIN. OSC: the controller.",
        "- OPEN FOLDER (after a take): the take's folder in the file manager.",
        "",
        "Every status word, and what to do",
        "- DEVICE LOST, NO AUDIO: the take goes on in silence. Check the",
        "  interface, its cable or the JACK server; it is reopened by itself.",
        "- NO DEVICE, NO AUDIO on a meter: nothing heard for 0.4 s.",
        "- DISK ERR n: writes failed; the tracks go on in new files. Free or",
        "  fix the disk. WRITING AGAIN: it recovered.",
        "- DISK STALLED: the disk takes nothing. Check it; STOP writes out.",
        "- DROPS n: audio lost, silence in its place: a slower disk? Fewer",
        "  tracks, or another disk.",
        "- NO INPUT 3, 9: those armed tracks get no input from the device:",
        "  check the routing or the device's inputs.",
        "- OVER 3, 17: those inputs reached full scale: lower the gain.",
        "- FINISHING: the disk still writes the take; wait before unplugging.",
        "- INTERRUPTED n: the device stopped n times; amber when silence went",
        "  into the files, grey when nothing was lost.",
        "- XRUNS n: the device over- or underran; check its buffer size.",
        "- NO LTC: no timecode on the project's LTC input. Takes are stamped",
        "  from the last frame heard, counted on (FREE RUN); check the cable.",
        "- LTC 25 FPS, PROJECT 29.97: set the project's rate to the LTC's.",
        "- BUFFER n%: the disk is falling behind; watch it.",
        "- DISK / LOW DISK: time left on the output's drive; make room.",
        "- PRE-RECORD TO DISK: the pre-record is still being written.",
        "- MIRROR NOT ANSWERING / NOT IN THIS TAKE / ERR: the mirror's drive;",
        "  the output folder records on regardless.",
        "- OUTPUT DRIVE MISSING: the output folder's drive is not plugged in.",
        "  Plug it in, or choose OUTPUT again; REC asks before recording to",
        "  the drive beneath. MIRROR DRIVE MISSING: takes go without it.",
        "- SAME DRIVE AS OUTPUT: the mirror will not survive that drive's",
        "  failure; choose a folder on another drive.",
    };

    // The entries are gathered into a StringArray so that they can be joined in one call below.
    juce::StringArray text;

    // Every entry is a string literal, so none is null; the loop copies them in array order, which
    // is the order they are shown.
    for (const auto* line : lines)
        text.add (line);

    // The join puts newlines only between entries, so the text ends on its last entry with no
    // trailing newline.
    return text.joinIntoString ("\n");
}

// Builds the help view and hands it to the caller as a unique_ptr; nothing here keeps a reference
// to it, so its lifetime is whatever the receiver gives it.
std::unique_ptr<juce::TextEditor> createContent()
{
    // The second constructor argument is the password character, and 0 means the text is shown as
    // written rather than masked.
    auto editor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    // The second argument turns on word wrap, so a line wider than the editor wraps instead of
    // scrolling sideways; the vertical scrollbar set below still handles text taller than the
    // editor.
    editor->setMultiLine (true, true);
    // Read-only with a hidden caret, so the user can scroll and select but cannot edit the help.
    editor->setReadOnly (true);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (false);
    // The background colour is the same value that show() passes for the dialog, so the editor and
    // its window read as one surface.
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff151515));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffdddddd));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff303030));
    // A monospaced font keeps the two-space continuation lines aligned under the text of their
    // bullets.
    editor->setFont (JuceCompat::monoFont (12.0f));
    // Passing false sends no change message for this first fill, since nothing listens for edits
    // to a read-only view.
    editor->setText (getText(), false);
    // The size is set here because the editor is returned bare, with no parent to lay it out.
    editor->setSize (540, 430);
    return editor;
}

void show()
{
    // Ownership of the new editor passes to Dialogs::launch; each call builds a fresh editor and
    // fresh text rather than reusing an earlier one.
    Dialogs::launch (createContent(), "Recording Help", juce::Colour (0xff151515), true);
}
} // namespace RecordingHelp
