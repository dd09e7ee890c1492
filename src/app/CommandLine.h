// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The program's command line, looked at before JUCE starts, so that
    `--version` and `--help` open no window, no audio device and no connection
    to a display, and never reach a Molvane already running. Main thread. */
namespace CommandLine
{
/** The usage text that --help prints. */
juce::String usage();

/** What the program prints, and its exit status. */
struct Answer
{
    int status = 0;
    juce::String out, err;
};

/** With no arguments: nothing (the application starts). Otherwise: --version
    and --help print to standard output with status 0; anything else prints
    the usage to standard error with status 2. */
std::optional<Answer> handle (const juce::StringArray& arguments);
} // namespace CommandLine
