// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "OSC Connection" dialog: this machine's address for the
    controller to send to, the port the recorder listens on, and the host and
    port the level feedback goes to. CONNECT hands on values that pass a minimal
    check and closes the dialog either way. Every child has its member name as
    component ID. Message thread only.
*/
class OscSettingsComponent final : public juce::Component
{
public:
    OscSettingsComponent (const juce::String& host, int receivePort, int sendPort);
    ~OscSettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The first LAN address (10., 172. or 192.) in the order listed, else "(unknown)". */
    static juce::String chooseLocalAddress (const juce::Array<juce::IPAddress>& addresses);

    std::function<void (const juce::String& host, int receivePort, int sendPort)> onConnect;

private:
    void connectClicked();

    juce::Label thisMachineCaption, localIpLabel, receivePortCaption, controllerIpCaption, controllerPortCaption;
    juce::TextEditor receivePortEditor, controllerIpEditor, controllerPortEditor;
    juce::TextButton connectButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscSettingsComponent)
};
