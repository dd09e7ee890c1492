// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MessageLoop.h"
#include "ui/OscSettingsComponent.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

// The three arguments are the controller host, the receive port and the controller port, as the
// editors below show. The component starts at 420 by 188.
TEST (OscSettingsComponent, ShowsTheValuesItWasGivenInTheListedLayout)
{
    OscSettingsComponent settings ("127.0.0.1", 8000, 9001);
    EXPECT_EQ (settings.getBounds(), juce::Rectangle<int> (0, 0, 420, 188));

    // Captions start at x 14 and the fields start at x 244. The receive port caption is wider
    // (310), so its editor starts at x 324.
    const std::pair<const char*, juce::Rectangle<int>> layout[] = {
        { "thisMachineCaption", { 14, 10, 230, 18 } },
        { "localIpLabel", { 244, 10, 162, 18 } },
        { "receivePortCaption", { 14, 34, 310, 18 } },
        { "receivePortEditor", { 324, 34, 70, 18 } },
        { "controllerIpCaption", { 14, 58, 230, 18 } },
        { "controllerIpEditor", { 244, 58, 162, 18 } },
        { "controllerPortCaption", { 14, 82, 230, 18 } },
        { "controllerPortEditor", { 244, 82, 70, 18 } },
        { "connectButton", { 296, 110, 110, 28 } },
    };

    for (const auto& [id, bounds] : layout)
        EXPECT_EQ (child (settings, id).getBounds(), bounds) << id;

    EXPECT_EQ (child<juce::TextEditor> (settings, "receivePortEditor").getText(), "8000");
    EXPECT_EQ (child<juce::TextEditor> (settings, "controllerIpEditor").getText(), "127.0.0.1");
    EXPECT_EQ (child<juce::TextEditor> (settings, "controllerPortEditor").getText(), "9001");
    EXPECT_EQ (child<juce::Label> (settings, "receivePortCaption").getText(), "Receive port  (Molvane listens for commands):");
    EXPECT_EQ (child<juce::Label> (settings, "controllerIpCaption").getText(), "Controller IP  (send feedback to):");
    EXPECT_EQ (child<juce::Label> (settings, "controllerPortCaption").getText(), "Controller port  (send feedback to):");
    EXPECT_EQ (child<juce::Button> (settings, "connectButton").getButtonText(), "CONNECT");

    // With too little room, each child gets a width and height of zero or more, never a negative
    // one.
    settings.setSize (30, 20); // every cut limited to what is left
    for (auto* c : settings.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

// The cases fix the parsing. Leading spaces, trailing junk ("8000x") and a plus sign are accepted.
// There is no upper port limit: 70000 passes, and 99999999999 is clamped to INT_MAX. The host is
// trimmed of whitespace. An empty, non-numeric, zero or negative port, or a blank host, means
// onConnect is never called.
TEST (OscSettingsComponent, ConnectPassesOnlyPositivePortsAndAHost)
{
    struct Case
    {
        const char* receive;
        const char* host;
        const char* send;
        // An empty value means onConnect was never called.
        std::optional<std::tuple<juce::String, int, int>> applied;
    };

    const Case cases[] = {
        { "9000", "127.0.0.1", "9001", std::tuple { "127.0.0.1", 9000, 9001 } },
        { "   9000", "127.0.0.1", "9001", std::tuple { "127.0.0.1", 9000, 9001 } },
        { "8000x", "127.0.0.1", "+9002", std::tuple { "127.0.0.1", 8000, 9002 } },
        { "70000", " 192.168.1.20\t", "9001", std::tuple { "192.168.1.20", 70000, 9001 } },
        { "99999999999", "h", "1", std::tuple { "h", INT_MAX, 1 } },
        { "abc", "127.0.0.1", "9001", std::nullopt },
        { "", "127.0.0.1", "9001", std::nullopt },
        { "8000", "127.0.0.1", "0", std::nullopt },
        { "-8000", "127.0.0.1", "9001", std::nullopt },
        { "8000", "   ", "9001", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.receive) + "|" + c.host + "|" + c.send);
        // A new component for each case keeps one case's edits from carrying into the next.
        OscSettingsComponent settings ("127.0.0.1", 8000, 9001);
        std::optional<std::tuple<juce::String, int, int>> applied;
        settings.onConnect = [&applied] (const juce::String& host, int receivePort, int sendPort)
        { applied = std::tuple { host, receivePort, sendPort }; };

        child<juce::TextEditor> (settings, "receivePortEditor").setText (c.receive, false);
        child<juce::TextEditor> (settings, "controllerIpEditor").setText (c.host, false);
        child<juce::TextEditor> (settings, "controllerPortEditor").setText (c.send, false);
        child<juce::Button> (settings, "connectButton").triggerClick();
        // The message loop runs briefly before applied is checked.
        pump (10);

        EXPECT_EQ (applied, c.applied);
    }
}

TEST (OscSettingsComponent, ShowsTheFirstLanAddressOrUnknown)
{
    const auto ip = [] (const char* text)
    { return juce::IPAddress (text); };
    const std::pair<juce::Array<juce::IPAddress>, const char*> cases[] = {
        { { ip ("127.0.0.1"), ip ("8.8.8.8") }, "(unknown)" },
        { { ip ("10.0.0.5"), ip ("192.168.1.20") }, "10.0.0.5" },
        { { ip ("127.0.0.1"), ip ("169.254.3.4"), ip ("172.99.0.1") }, "172.99.0.1" },
        { { ip ("192.168.1.20"), ip ("10.0.0.5") }, "192.168.1.20" },
        { {}, "(unknown)" },
    };

    for (const auto& [addresses, shown] : cases)
        EXPECT_EQ (OscSettingsComponent::chooseLocalAddress (addresses), shown);
}
