// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** A take's text file (its log, its markers' sheet) in each of the take's
    folders (the output, and the mirror when there is one): the same text goes
    into every copy, each written by a thread of its own, so that the message
    thread never waits on a folder's file system (a mirror that stops
    answering holds back only its own copy).

    Each copy is made anew, its entry forced to the disk with its folder, and
    its text forced to the disk line by line as it comes. Text goes in whole
    lines only: what a full disk refuses is cut off again back to the last
    whole line and kept, and written once there is room (tried every second),
    so a copy never ends mid-line. A copy that cannot be made is tried again
    the same way.

    The threads are detached: ending the file (or destroying it) hands each
    copy its end and never waits for it; a copy whose folder does not answer
    finishes whenever it does.

    Message thread only.
*/
class TakeTextFile final
{
public:
    static constexpr int retryMs = 1000;
    static constexpr int waitStepMs = 5;

    TakeTextFile() = default;
    ~TakeTextFile() { finish(); }

    /** Makes `name` anew in each folder, on the copies' threads; false
        without a folder. */
    bool create (const juce::Array<juce::File>& folders, const juce::String& name);

    bool isOpen() const noexcept { return ! copies.empty(); }

    /** Whole lines (each ending in "\n"). */
    void addText (const juce::String& text);

    void finish();

    /** Any thread: waits until every copy of every take text file is written
        and closed, at most `ms`; false when some are still going (a folder
        that does not answer, a full disk). For the end of the program, whose
        exit would cut them off. */
    static bool waitForAllCopies (int ms);

private:
    struct Copy;
    std::vector<std::shared_ptr<Copy>> copies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeTextFile)
};
