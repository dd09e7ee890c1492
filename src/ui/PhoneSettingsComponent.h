// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "Phone Page" dialog: where a phone or tablet on this
    network opens the page, whether it is served, its port, and its PIN. The
    PIN is never shown: an empty box keeps the one there is (or none), a PIN
    typed in replaces it, REMOVE PIN leaves the page open. APPLY hands on a
    port from 1 to 65535 and closes the dialog either way. Every child has its
    member name as component ID. Message thread only.
*/
class PhoneSettingsComponent final : public juce::Component
{
public:
    /** What APPLY hands on: the port, and the PIN as typed; `removePin` when
        the PIN is to go. An empty `pin` without `removePin` keeps the PIN. */
    std::function<void (int port, const juce::String& pin, bool removePin)> onApply;

    PhoneSettingsComponent (int port, bool serving, bool pinSet);
    ~PhoneSettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applyClicked();

    juce::Label addressCaption, addressLabel, stateLabel, portCaption, pinCaption;
    juce::TextEditor portEditor, pinEditor;
    juce::TextButton removePinButton, applyButton;
    bool removePin = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneSettingsComponent)
};
