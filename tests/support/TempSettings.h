// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestFiles.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** A settings file of its own in a temp folder, as the application keeps one
    in the user's settings folder; `reopen` reads it again as a restart would. */
struct TempSettings
{
    TempSettings() { reopen(); }

    void reopen()
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = 0;
        file.reset();
        file = std::make_unique<juce::PropertiesFile> (folder.get().getChildFile ("Molvane.settings"), options);
    }

    TempFolder folder;
    std::unique_ptr<juce::PropertiesFile> file;
};
