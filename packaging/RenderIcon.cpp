// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the program's SVG icon into a PNG of the given size, for the icon
// theme:  molvane_render_icon ICON.svg SIZE OUT.png
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    juce::ScopedJuceInitialiser_GUI gui;
    const auto drawable = juce::Drawable::createFromSVGFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const int size = juce::String (argv[2]).getIntValue();

    if (drawable == nullptr || size <= 0)
        return 1;

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);
    target.deleteFile();
    juce::FileOutputStream stream (target);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream) ? 0 : 1;
}
