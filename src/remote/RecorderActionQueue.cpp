// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderActionQueue.h"
#include "session/RecorderSession.h"

// The Target lives on the heap and is shared by reference count, so commands still queued keep it
// alive after this queue is gone.
RecorderActionQueue::RecorderActionQueue (RecorderSession& session)
    : target (new Target (session))
{
}

RecorderActionQueue::~RecorderActionQueue()
{
    // Cleared, not deleted: queued commands that run later find a null session and do nothing.
    target->session = nullptr;
}

void RecorderActionQueue::post (const RecorderCommand& command) const
{
    // The lambda copies the pointer, which adds a reference, and copies the command, so neither
    // depends on this object still existing.
    juce::MessageManager::callAsync ([t = target, command]
                                     {
                                         if (t->session != nullptr)
                                             t->session->execute (command); });
}
