// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
/** Debug builds report every failed jassert through the logger. One in our own
    code (a thread contract broken, say) fails the running test; JUCE's own
    (files named juce_*) are only printed. */
class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());

        if (const juce::String prefix ("JUCE Assertion failure in "); message.startsWith (prefix) && ! message.substring (prefix.length()).startsWith ("juce_"))
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    AssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
