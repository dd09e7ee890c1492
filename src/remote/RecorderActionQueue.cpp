// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderActionQueue.h"

RecorderActionQueue::RecorderActionQueue (RecorderSession& session)
    : target (new Target (session))
{
}

RecorderActionQueue::~RecorderActionQueue()
{
    target->session = nullptr;
}

void RecorderActionQueue::post (Action action) const
{
    juce::MessageManager::callAsync ([t = target, action = std::move (action)]
                                     {
                                         if (t->session != nullptr)
                                             action (*t->session); });
}
