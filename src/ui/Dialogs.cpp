// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

namespace Dialogs
{
void launch (std::unique_ptr<juce::Component> content, const juce::String& title, juce::Colour background, bool resizable)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
    options.launchAsync();
}
} // namespace Dialogs
