// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderActionQueue.h"

RecorderActionQueue::RecorderActionQueue (RecorderComponent& recorder)
    : target (new Target (recorder))
{
}

RecorderActionQueue::~RecorderActionQueue()
{
    target->recorder = nullptr;
}

void RecorderActionQueue::post (Action action) const
{
    juce::MessageManager::callAsync ([t = target, action]
                                     {
                                         if (t->recorder != nullptr)
                                             action (*t->recorder); });
}
