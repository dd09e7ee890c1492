// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

namespace CommandLine
{
juce::String usage()
{
    return "Usage: Molvane [--version | --help]\n"
           "\n"
           "Multitrack recorder: every armed track to its own 24-bit Broadcast Wave file.\n"
           "Without options it opens its window on the default audio input device.\n"
           "\n"
           "  --version  print the version and exit\n"
           "  --help     print this text and exit\n";
}

// Only a single argument matching exactly is recognised. "--version --help" or "-h" fall to the
// error, whose message joins every argument with spaces.
std::optional<Answer> handle (const juce::StringArray& arguments)
{
    // Returning nothing lets the application start.
    if (arguments.isEmpty())
        return std::nullopt;

    if (arguments.size() == 1 && arguments[0] == "--version")
        return Answer { 0, juce::String ("Molvane ") + MOLVANE_VERSION + "\n", {} };

    if (arguments.size() == 1 && arguments[0] == "--help")
        return Answer { 0, usage(), {} };

    return Answer { 2, {}, "Molvane: unknown option \"" + arguments.joinIntoString (" ") + "\"\n\n" + usage() };
}
} // namespace CommandLine
