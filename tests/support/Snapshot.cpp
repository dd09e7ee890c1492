// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Snapshot.h"

juce::Image snapshot (juce::Component& component)
{
    // Scale 1.0 gives an image exactly the component's width and height in pixels, whatever the
    // display's scale.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::File saveSnapshot (juce::Component& component, const juce::String& name)
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("MOLVANE_RENDER_DIR", "renders");
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    folder.createDirectory();

    const auto file = folder.getChildFile (name + ".png");
    // A file output stream appends to an existing file, so an older render here would otherwise
    // keep its bytes ahead of the new image.
    file.deleteFile();

    // When the stream cannot be opened, the file is still returned, though nothing was written.
    if (auto out = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (snapshot (component), *out);

    return file;
}

juce::MouseEvent makePress (juce::Component& component, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    // Position and mouse-down position are the same point at the same time, with the component as
    // both event component and originator: a fresh single click (count 1, not a long press).
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { x, y },
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             { x, y },
             now,
             1,
             false };
}
