// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

/** Opens the default input device (up to 128 inputs, no outputs) once for the
    whole run and shows the one window. */
class MolvaneApplication final : public juce::JUCEApplication
{
public:
    MolvaneApplication() = default;

    const juce::String getApplicationName() override { return "Molvane"; }
    const juce::String getApplicationVersion() override { return "1.0.1.1"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        // Without a device the program runs with no audio; nothing to report.
        deviceManager = std::make_unique<juce::AudioDeviceManager>();
        deviceManager->initialiseWithDefaultDevices (128, 0);
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), *deviceManager);
    }

    // The window goes first: its recording session completes a running take and
    // unregisters from the device manager.
    void shutdown() override
    {
        mainWindow.reset();
        deviceManager.reset();
    }

    // A take is ended first and its files written to the end, however slow the
    // disk, with the window still drawing meanwhile.
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->endTakeThen ([]
                                     { quit(); });
        else
            quit();
    }

private:
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (MolvaneApplication)
