// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakeTextFile.h"

bool TakeTextFile::create (const juce::Array<juce::File>& folders, const juce::String& name)
{
    copies.clear();

    for (const auto& folder : folders)
    {
        auto copy = std::make_unique<juce::FileOutputStream> (folder.getChildFile (name));

        if (copy->openedOk() && copy->setPosition (0) && copy->truncate().wasOk())
            copies.push_back (std::move (copy));
    }

    return isOpen();
}

void TakeTextFile::addText (const juce::String& text)
{
    for (auto& copy : copies)
    {
        copy->writeText (text, false, false, nullptr);
        copy->flush();
    }
}
