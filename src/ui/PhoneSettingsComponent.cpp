// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhoneSettingsComponent.h"
#include "DialogFields.h"
#include "Dialogs.h"
#include "OscSettingsComponent.h"
#include "RowLayout.h"
#include "platform/JuceCompat.h"
#include "session/LeadingInteger.h"
#include "session/PhonePin.h"
#include "session/StatusText.h"

namespace
{
// This sets a label up like DialogFields::setUpCaption, but with a colour and font of the caller's
// choosing.
void setUpLabel (juce::Label& label, const juce::String& id, const juce::String& text, juce::Colour colour, const juce::Font& font)
{
    label.setComponentID (id);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
}
} // namespace

PhoneSettingsComponent::PhoneSettingsComponent (int port, bool serving, bool pinSet)
{
    const auto address = "http://" + OscSettingsComponent::chooseLocalAddress (juce::IPAddress::getAllAddresses (false)) + ":" + juce::String (port);
    // There are three states: not serving (red), served with a PIN (grey), and served without one
    // (amber); the colour is picked where stateLabel is set up.
    const auto state = ! serving ? "Port " + juce::String (port) + " is taken: the page is off. Choose another port."
                                 : juce::String (pinSet ? "Served, with a PIN." : "Served to anyone on the network: set a PIN to keep it to your crew.");

    DialogFields::setUpCaption (addressCaption, "addressCaption", "Open on a phone or tablet on this network:");
    setUpLabel (addressLabel, "addressLabel", address, juce::Colours::white, JuceCompat::monoFont (13.0f));
    setUpLabel (stateLabel, "stateLabel", state, serving ? (pinSet ? StatusText::grey : StatusText::amber) : StatusText::red, JuceCompat::font (10.0f));
    DialogFields::setUpCaption (portCaption, "portCaption", "Port:");
    // The caption tells what an empty box means. applyClicked() passes the empty text on in either
    // case, and the onApply handler acts on it.
    DialogFields::setUpCaption (pinCaption, "pinCaption", pinSet ? "New PIN, 6+ digits (empty: keep):" : "PIN, 6+ digits (empty: none):");

    DialogFields::setUpEditor (portEditor, "portEditor", juce::String (port));
    DialogFields::setUpEditor (pinEditor, "pinEditor", {});
    // The PIN is masked with a bullet character.
    pinEditor.setPasswordCharacter ((juce::juce_wchar) 0x2022);

    removePinButton.setComponentID ("removePinButton");
    removePinButton.setButtonText ("REMOVE PIN");
    // REMOVE PIN can be pressed only when a PIN is set. Each click toggles it and copies its state
    // into removePin.
    removePinButton.setEnabled (pinSet);
    removePinButton.setClickingTogglesState (true);
    removePinButton.onClick = [this]
    { removePin = removePinButton.getToggleState(); };

    applyButton.setComponentID ("applyButton");
    applyButton.setButtonText ("APPLY");
    applyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff225522));
    applyButton.onClick = [this]
    { applyClicked(); };

    for (auto* child : std::initializer_list<juce::Component*> { &addressCaption, &addressLabel, &stateLabel, &portCaption, &pinCaption, &portEditor, &pinEditor, &removePinButton, &applyButton })
        addAndMakeVisible (child);

    setSize (420, 196);
}

PhoneSettingsComponent::~PhoneSettingsComponent() = default;

void PhoneSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
}

void PhoneSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (14, 10);
    // Unlike the OSC dialog, each row's height is given; the gap below each is still 6 pixels.
    const auto nextRow = [&area] (int height)
    {
        auto row = area.removeFromTop (height);
        area.removeFromTop (6);
        return row;
    };

    addressCaption.setBounds (nextRow (18));
    addressLabel.setBounds (nextRow (20));
    stateLabel.setBounds (nextRow (18));

    auto row = nextRow (22);
    RowLayout::carve (row, { { &portCaption, 190 }, { &portEditor, 80 } });

    row = nextRow (22);
    // The nullptr entry keeps 8 pixels between the PIN box and REMOVE PIN, which takes the rest of
    // the row.
    RowLayout::carve (row, { { &pinCaption, 190 }, { &pinEditor, 110 }, { nullptr, 8 } });
    removePinButton.setBounds (row);

    area.removeFromTop (4);
    applyButton.setBounds (area.removeFromTop (28).removeFromRight (110));
}

void PhoneSettingsComponent::applyClicked()
{
    // The port is parsed from the start of its text; anything outside 1 to 65535 is not applied
    // below.
    const int port = leadingInteger (portEditor.getText());
    const auto pin = pinEditor.getText();

    // A PIN too short to guard the page is refused here, with the window open.
    if (pin.isNotEmpty() && ! removePin && ! PhonePin::isAcceptable (pin))
    {
        // The state line is reused for the refusal, so the serving status it showed is gone until
        // the dialog is opened again.
        stateLabel.setText (PhonePin::tooShort, juce::dontSendNotification);
        stateLabel.setColour (juce::Label::textColourId, StatusText::red);
        return;
    }

    // Unlike a short PIN, a bad port is dropped without a word and the window still closes. With
    // REMOVE PIN pressed, the PIN check above is skipped and the typed text is passed on as it is.
    if (port >= 1 && port <= 65535 && onApply)
        onApply (port, pin, removePin);

    Dialogs::closeWindowOf (*this);
}
