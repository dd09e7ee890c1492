// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OscSettingsComponent.h"
#include "DialogFields.h"
#include "Dialogs.h"
#include "RowLayout.h"
#include "platform/JuceCompat.h"
#include "session/LeadingInteger.h"

namespace
{
using DialogFields::setUpCaption;
using DialogFields::setUpEditor;

// This is the monospaced font of the local address label.
juce::Font mono11()
{
    return JuceCompat::monoFont (11.0f);
}
} // namespace

OscSettingsComponent::OscSettingsComponent (const juce::String& host, int receivePort, int sendPort)
{
    setUpCaption (thisMachineCaption, "thisMachineCaption", "This machine (send OSC to this IP):");

    localIpLabel.setComponentID ("localIpLabel");
    // The address is chosen once, when the dialog is built; a network change while it is open does
    // not update it.
    localIpLabel.setText (chooseLocalAddress (juce::IPAddress::getAllAddresses (false)), juce::dontSendNotification);
    localIpLabel.setFont (mono11());
    localIpLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    setUpCaption (receivePortCaption, "receivePortCaption", "Receive port  (Molvane listens for commands):");
    setUpCaption (controllerIpCaption, "controllerIpCaption", "Controller IP  (send feedback to):");
    setUpCaption (controllerPortCaption, "controllerPortCaption", "Controller port  (send feedback to):");

    // The ports are shown as decimal text, which connectClicked() parses back with leadingInteger.
    setUpEditor (receivePortEditor, "receivePortEditor", juce::String (receivePort));
    setUpEditor (controllerIpEditor, "controllerIpEditor", host);
    setUpEditor (controllerPortEditor, "controllerPortEditor", juce::String (sendPort));

    connectButton.setComponentID ("connectButton");
    connectButton.setButtonText ("CONNECT");
    connectButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff225522));
    connectButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    connectButton.onClick = [this]
    { connectClicked(); };

    for (auto* child : std::initializer_list<juce::Component*> { &thisMachineCaption, &localIpLabel, &receivePortCaption, &controllerIpCaption, &controllerPortCaption, &receivePortEditor, &controllerIpEditor, &controllerPortEditor, &connectButton })
        addAndMakeVisible (child);

    setSize (420, 188);
}

OscSettingsComponent::~OscSettingsComponent() = default;

juce::String OscSettingsComponent::chooseLocalAddress (const juce::Array<juce::IPAddress>& addresses)
{
    // The result is the first match in the order the array lists the addresses.
    for (const auto& address : addresses)
    {
        const auto text = address.toString();

        if (text.startsWith ("192.") || text.startsWith ("10.") || text.startsWith ("172."))
            return text;
    }

    return "(unknown)";
}

void OscSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
}

void OscSettingsComponent::resized()
{
    // nextRow() hands out 18-pixel rows with a 6-pixel gap below each, top to bottom, in the order
    // the rows are built.
    auto area = getLocalBounds().reduced (14, 10);
    const auto nextRow = [&area]
    {
        auto row = area.removeFromTop (18);
        area.removeFromTop (6);
        return row;
    };

    auto row = nextRow();
    // localIpLabel takes what remains of the row after carve has placed the caption.
    RowLayout::carve (row, { { &thisMachineCaption, 230 } });
    localIpLabel.setBounds (row);

    row = nextRow();
    RowLayout::carve (row, { { &receivePortCaption, 310 }, { &receivePortEditor, 70 } });

    row = nextRow();
    RowLayout::carve (row, { { &controllerIpCaption, 230 } });
    controllerIpEditor.setBounds (row);

    row = nextRow();
    RowLayout::carve (row, { { &controllerPortCaption, 230 }, { &controllerPortEditor, 70 } });

    area.removeFromTop (4);
    // CONNECT sits 110 pixels wide at the right, 4 pixels below the last row.
    connectButton.setBounds (area.removeFromTop (28).removeFromRight (110));
}

void OscSettingsComponent::connectClicked()
{
    // Both ports are parsed from the start of their text; a value that is not above zero fails the
    // check below.
    const int receivePort = leadingInteger (receivePortEditor.getText());
    const int sendPort = leadingInteger (controllerPortEditor.getText());
    const auto host = controllerIpEditor.getText().trim();

    // All three values must pass and a handler must be set. The host is only trimmed and checked
    // for emptiness, not parsed as an address.
    if (receivePort > 0 && sendPort > 0 && host.isNotEmpty() && onConnect)
        onConnect (host, receivePort, sendPort);

    // Values that failed the check are dropped without a word.
    Dialogs::closeWindowOf (*this);
}
