// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

/** Runs the message loop (timers, posted actions, OSC deliveries) for a while. */
inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until `done` holds or the time is up; returns `done`. */
template <typename Predicate>
bool pumpUntil (Predicate done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pump (5);
    }

    return true;
}

/** A child found by component ID (the screens use their member names). */
template <typename Type = juce::Component>
Type& child (juce::Component& parent, const juce::String& id)
{
    auto* found = dynamic_cast<Type*> (parent.findChildWithID (id));

    if (found == nullptr)
        throw std::runtime_error (("no child " + id).toStdString());

    return *found;
}
