// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The recorder screen in a real window, recording eight tracks of the test
// signal from the JACK server, for screenshots:
//   molvane_screen_demo FEEDER FOLDER [WIDTHxHEIGHT]     (960x720 by default)
// Prints "tracks" once the strips show signal and "meters" once the meter
// bridge does (with the screen locked), holding each view for three seconds,
// then stops and exits. The project asks for 96 kHz, so the screen warns that
// the device runs at another rate.
#include "jack/JackRig.h"
#include "support/MessageLoop.h"
#include "support/TakeSteps.h"
#include "ui/RecorderComponent.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;

    const auto size = juce::StringArray::fromTokens (argc == 4 ? argv[3] : "960x720", "x", {});

    juce::ScopedJuceInitialiser_GUI gui;
    JackRig rig;

    if (const auto error = rig.open(); error.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    // Declared before the window, so that it outlives the screen the window owns.
    RecorderSession session (rig.deviceManager);
    juce::DocumentWindow window ("Molvane", juce::Colour (0xff111111), juce::DocumentWindow::allButtons);
    auto* screen = new RecorderComponent (session);
    window.setContentOwned (screen, false);
    window.setResizable (true, false);
    window.setBounds (0, 0, size[0].getIntValue(), size[1].getIntValue() + window.getTitleBarHeight());

    auto project = ProjectDef::makeDefault (8);
    project.name = "Festival Main Stage";
    project.sampleRate = 96000;
    const char* names[] = { "Kick In", "Snare Top", "Snare Bottom", "Bass DI", "Gtr L", "Gtr R", "RF01 Lead Vocal", "Audience" };

    for (int i = 0; i < 8; ++i)
        project.tracks[(size_t) i].name = names[i];

    project.tracks[5].armed = false;
    session.loadProject (project);
    session.setOutputDirectory (juce::File (juce::String (argv[2])));
    window.setVisible (true);

    if (! rig.startFeeder (argv[1], 8))
        return 1;

    session.cycleSplitMinutes();
    session.execute (RecorderCommand::start (screenSource));
    pump (800);
    session.execute (RecorderCommand::marker (screenSource, "Song 1")).succeeded();
    pump (900);
    session.execute (RecorderCommand::marker (screenSource, "Check this")).succeeded();

    for (const char* view : { "tracks", "meters" })
    {
        pump (800);
        std::printf ("%s\n", view);
        std::fflush (stdout);
        pump (3000);

        if (auto* button = dynamic_cast<juce::Button*> (screen->findChildWithID ("viewButton")))
            button->triggerClick();

        session.execute (RecorderCommand::lock (screenSource, true));
    }

    session.execute (RecorderCommand::stop (screenSource));
    return 0;
}
