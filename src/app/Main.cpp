// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "MainWindow.h"
#include "session/DeviceChoice.h"
#include "session/RecorderDeviceManager.h"
#include "session/RememberedSettings.h"
#include "session/TakeTextFile.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace
{
// Set by the SIGTERM handler (a lock-free store is all a handler may do), read
// by the application's timer on the message thread.
std::atomic<bool> terminationRequested { false };

extern "C" void requestTermination (int)
{
    terminationRequested.store (true);
}
} // namespace

/** Opens the input device chosen before, else a JACK server's, else the
    first there is (up to 128 inputs, no outputs: DeviceChoice) once for the
    whole run, keeps each choice made in the device window, and shows the one
    window. A SIGTERM (a logout, a shutdown) quits as the close button does: a
    running take is ended and written out first. */
class MolvaneApplication final : public juce::JUCEApplication,
                                 private juce::Timer,
                                 private juce::ChangeListener
{
public:
    MolvaneApplication() = default;

    const juce::String getApplicationName() override { return "Molvane"; }
    const juce::String getApplicationVersion() override { return MOLVANE_VERSION; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        // Without a device the program runs with no audio; nothing to report.
        settings = std::make_unique<juce::PropertiesFile> (settingsOptions());
        deviceManager = std::make_unique<RecorderDeviceManager>();
        DeviceChoice::open (*deviceManager, RecorderEngine::maxTracks, RememberedSettings (settings.get()).read().audioDevice);
        deviceManager->addChangeListener (this);
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), *deviceManager, *settings);

        std::signal (SIGTERM, requestTermination);
        startTimerHz (terminationPollHz);
    }

    // The window goes first: its recording session completes a running take and
    // unregisters from the device manager. The take's logs are written by
    // threads of their own that the exit would cut off: they get a moment. A
    // mirror left writing has a thread still running, which the exit's
    // destructors must not run under.
    void shutdown() override
    {
        stopTimer();
        mainWindow.reset();
        deviceManager->removeChangeListener (this);
        deviceManager.reset();
        settings.reset();
        TakeTextFile::waitForAllCopies (lastLinesWaitMs);

        if (RecorderEngine::hasLeftAMirrorWriting())
        {
            std::fflush (nullptr);
            std::_Exit (0);
        }
    }

    // A user's quit during a take is asked about first. The take is then ended
    // and its files written to the end, however slow the disk, with the window
    // still drawing meanwhile.
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->askThenQuit ([]
                                     { quit(); });
        else
            quit();
    }

private:
    static constexpr int terminationPollHz = 10;
    static constexpr int lastLinesWaitMs = 2000;

    // The settings file in the user's settings folder, written at every change.
    static juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Molvane";
        options.filenameSuffix = "settings";
        options.folderName = ".config/Molvane";
        options.osxLibrarySubFolder = "Application Support";
        options.millisecondsBeforeSaving = 0;
        return options;
    }

    // A logout or a shutdown asks no one: nobody may be there to answer, and
    // the system ends the program soon anyway.
    void timerCallback() override
    {
        if (terminationRequested.exchange (false))
            mainWindow->endTakeThen ([]
                                     { quit(); });
    }

    // Only a device chosen in the device window has a state to keep; a device
    // reopened after a loss is not a choice.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (const auto state = deviceManager->createStateXml())
            RememberedSettings (settings.get()).keepAudioDevice (state->toString());
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<MainWindow> mainWindow;
};

JUCE_CREATE_APPLICATION_DEFINE (MolvaneApplication)

// The options are handled before JUCE starts: see CommandLine.
int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (const auto answer = CommandLine::handle (arguments))
    {
        std::fputs (answer->out.toRawUTF8(), stdout);
        std::fputs (answer->err.toRawUTF8(), stderr);
        return answer->status;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
