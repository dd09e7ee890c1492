// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestFiles.h"
#include "session/RecorderSession.h"

#include <string>

/** A recording session with a project loaded and its takes going to a temp
    folder, on a device manager without a device (tests feed the engine
    themselves), and no screen; the remote endpoints under test are made on top
    of it. */
struct RemoteRig
{
    explicit RemoteRig (const ProjectDef& project = ProjectDef::makeDefault (2))
    {
        session.setOutputDirectory (temp.get());
        session.loadProject (project);
    }

    TempFolder temp;
    juce::AudioDeviceManager deviceManager;
    RecorderSession session { deviceManager };
};

/** A port on 127.0.0.1 that the system has just found free for TCP (or for
    UDP), so that tests running side by side never meet on a fixed port. */
int freePort (bool udp = false);

/** One HTTP exchange on a fresh connection to 127.0.0.1: sends `request`
    (nothing if empty) and returns everything received until the server
    closes, or "<no connection>". */
std::string httpExchange (int port, const std::string& request, int timeoutMs = 5000);

/** Waits until a server on `port` answers (its thread listens shortly after it
    is made); false after `timeoutMs`. */
bool waitForHttpServer (int port, int timeoutMs = 5000);

/** The server's answer for a body, byte for byte. */
std::string httpResponse (const std::string& body);

/** Sends one OSC message with liblo's oscsend ("i 1", "f 0.5", "s x" or no
    arguments); false if the program did not run. */
bool oscSend (int port, const juce::String& address, const juce::StringArray& typedArguments = {});
