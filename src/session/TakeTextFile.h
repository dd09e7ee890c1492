// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** A take's text file (its log, its markers' sheet) in each of the take's
    folders (the output, and the mirror when there is one): the same text goes
    into every copy that could be made, each on disk as soon as it is written.
    A copy that cannot be made or written is left, the others go on.

    Message thread only.
*/
class TakeTextFile final
{
public:
    TakeTextFile() = default;

    /** Makes `name` anew in each folder; false if none could be made. */
    bool create (const juce::Array<juce::File>& folders, const juce::String& name);

    bool isOpen() const noexcept { return ! copies.empty(); }

    void addText (const juce::String& text);

    void end() { copies.clear(); }

private:
    std::vector<std::unique_ptr<juce::FileOutputStream>> copies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeTextFile)
};
