// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

namespace
{
/** Holds the open tool windows. A window hidden by its close button or by
    Escape is deleted from the message loop, after the callback that hid it has
    returned; the rest go when JUCE shuts down, before its leak detectors count. */
class OpenWindows final : public juce::DeletedAtShutdown,
                          private juce::ComponentListener
{
public:
    OpenWindows() = default;
    ~OpenWindows() override { clearSingletonInstance(); }

    void add (std::unique_ptr<juce::DialogWindow> window)
    {
        window->addComponentListener (this);
        windows.add (window.release());
    }

    JUCE_DECLARE_SINGLETON (OpenWindows, true)

private:
    void componentVisibilityChanged (juce::Component& window) override
    {
        if (window.isVisible())
            return;

        juce::MessageManager::callAsync ([closed = juce::Component::SafePointer<juce::Component> (&window)]
                                         {
                                             if (auto* self = getInstanceWithoutCreating(); self != nullptr && closed != nullptr)
                                                 self->windows.removeObject (dynamic_cast<juce::DialogWindow*> (closed.getComponent())); });
    }

    juce::OwnedArray<juce::DialogWindow> windows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenWindows)
};

JUCE_IMPLEMENT_SINGLETON (OpenWindows)
} // namespace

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

    std::unique_ptr<juce::DialogWindow> window (options.create());
    window->setVisible (true);
    window->toFront (true);
    OpenWindows::getInstance()->add (std::move (window));
}

void closeWindowOf (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);
}
} // namespace Dialogs
