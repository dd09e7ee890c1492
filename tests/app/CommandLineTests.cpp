// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built program's options, run as a user runs them, without a display.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
struct Run
{
    juce::String out;
    int status = -1;
};

// One stream at a time: a debug build of JUCE also prints its version on
// standard error when the program starts.
Run molvane (const juce::StringArray& options, int stream = juce::ChildProcess::wantStdOut)
{
    juce::StringArray arguments { MOLVANE_APP };
    arguments.addArray (options);
    juce::ChildProcess child;

    if (! child.start (arguments, stream))
        return {};

    auto out = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);
    return { out, (int) child.getExitCode() };
}
} // namespace

TEST (CommandLine, VersionAndHelpPrintAndExitAndAnythingElseFails)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()) << "runs without a display";

    const auto version = molvane ({ "--version" });
    EXPECT_EQ (version.out, "Molvane " MOLVANE_VERSION "\n");
    EXPECT_EQ (version.status, 0);

    const auto help = molvane ({ "--help" });
    EXPECT_TRUE (help.out.startsWith ("Usage: Molvane [--version | --help]\n")) << help.out;
    EXPECT_EQ (molvane ({ "--help" }, juce::ChildProcess::wantStdErr).out.replace (juce::SystemStats::getJUCEVersion() + "\n", ""), "") << "nothing on standard error";
    EXPECT_EQ (help.status, 0);

    for (const auto& wrong : { juce::StringArray { "--verbose" }, juce::StringArray { "--version", "--help" }, juce::StringArray { "take.wav" } })
    {
        EXPECT_EQ (molvane (wrong).out, "") << "nothing on standard output";
        const auto run = molvane (wrong, juce::ChildProcess::wantStdErr);
        EXPECT_TRUE (run.out.contains ("unknown option") && run.out.contains ("Usage: Molvane")) << run.out;
        EXPECT_EQ (run.status, 2) << wrong.joinIntoString (" ");
    }
}
