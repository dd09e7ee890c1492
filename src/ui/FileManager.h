// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The desktop's file manager, reached through xdg-open. The folder goes to
    it as one argument of its own, never through a shell, so that no
    character of a path can run anything. Message thread. */
namespace FileManager
{
/** Whether xdg-open is on the PATH. */
bool isAvailable();

/** Opens `folder` in the file manager; false when it could not be asked. */
bool open (const juce::File& folder);
} // namespace FileManager
