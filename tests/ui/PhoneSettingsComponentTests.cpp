// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PhonePin.h"
#include "support/MessageLoop.h"
#include "ui/PhoneSettingsComponent.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

// onApply (port, pin, removePin) fires only for a port from 1 to 65535; a leading space is
// accepted. An empty PIN is passed on as empty with removePin false, which the first case's own
// comment says keeps the PIN. A six-digit or ten-digit PIN passes. A five-digit PIN, or one with a
// letter, is refused.
TEST (PhoneSettingsComponent, ApplyHandsOnAPortAndWhatBecomesOfThePin)
{
    using Applied = std::tuple<int, juce::String, bool>;

    const struct
    {
        const char* port;
        const char* pin;
        bool remove;
        std::optional<Applied> applied;
    } cases[] = {
        { "8081", "", false, Applied { 8081, "", false } }, // keeps the PIN
        { " 9090", "246813", false, Applied { 9090, "246813", false } },
        { "8081", "", true, Applied { 8081, "", true } },
        { "65535", "0000000001", false, Applied { 65535, "0000000001", false } },
        { "8081", "24681", false, std::nullopt }, // too short: refused, the window stays
        { "8081", "24681x", false, std::nullopt },
        { "65536", "246813", false, std::nullopt },
        { "0", "", false, std::nullopt },
        { "port", "", false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.port) + "|" + c.pin + "|" + juce::String ((int) c.remove));
        // Port 8081, served, with a PIN set. With a PIN set, REMOVE can be clicked; the next test
        // shows it disabled when no PIN is set.
        PhoneSettingsComponent settings (8081, true, true);
        std::optional<Applied> applied;
        settings.onApply = [&applied] (int port, const juce::String& pin, bool removePin)
        { applied = Applied { port, pin, removePin }; };

        child<juce::TextEditor> (settings, "portEditor").setText (c.port, false);
        child<juce::TextEditor> (settings, "pinEditor").setText (c.pin, false);

        if (c.remove)
            child<juce::Button> (settings, "removePinButton").triggerClick();

        // The loop runs between REMOVE and APPLY, so the removal is handled before apply is
        // clicked.
        pump (10);
        child<juce::Button> (settings, "applyButton").triggerClick();
        pump (10);
        EXPECT_EQ (applied, c.applied);

        // A refused, non-empty PIN must leave PhonePin::tooShort in the state label, both for a
        // short PIN and for one with a letter.
        if (juce::String (c.pin).isNotEmpty() && ! PhonePin::isAcceptable (c.pin))
        {
            EXPECT_EQ (child<juce::Label> (settings, "stateLabel").getText(), PhonePin::tooShort);
        }
    }
}

TEST (PhoneSettingsComponent, SaysWhereThePageIsAndWhetherItIsServed)
{
    // Each call builds a throwaway component. The label text is read before the temporary is
    // destroyed at the end of the full expression.
    const auto state = [] (bool serving, bool pinSet)
    { return child<juce::Label> (*std::make_unique<PhoneSettingsComponent> (8099, serving, pinSet), "stateLabel").getText(); };

    PhoneSettingsComponent settings (8099, true, false);
    EXPECT_TRUE (child<juce::Label> (settings, "addressLabel").getText().endsWith (":8099"));
    EXPECT_FALSE (child<juce::Button> (settings, "removePinButton").isEnabled());
    // The PIN editor masks what is typed.
    EXPECT_EQ (child<juce::TextEditor> (settings, "pinEditor").getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    // When the page is not served, the message blames the port and asks for another one.
    EXPECT_EQ (state (false, false), "Port 8099 is taken: the page is off. Choose another port.");
    EXPECT_EQ (state (true, true), "Served, with a PIN.");
}
