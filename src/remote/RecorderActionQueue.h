// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/RecorderCommand.h"

#include <juce_events/juce_events.h>

class RecorderSession;

/** Hands a remote endpoint's commands, taken on its own thread, to the
    session on the message thread (RecorderSession::execute). A command still
    queued when its queue is destroyed is dropped, so it never runs against an
    endpoint or session that is gone: the window destroys the endpoints, and
    with them their queues, before the session.

    Construction and destruction: message thread. post: any thread.
*/
class RecorderActionQueue final
{
public:
    explicit RecorderActionQueue (RecorderSession& session);
    ~RecorderActionQueue();

    void post (const RecorderCommand& command) const;

private:
    // Shared with the queued commands. `session` is cleared by the destructor;
    // both that write and the commands' reads happen on the message thread, so the
    // pointer needs no atomic. Only the reference count crosses threads.
    struct Target final : juce::ReferenceCountedObject
    {
        explicit Target (RecorderSession& r) : session (&r) {}
        RecorderSession* session;
    };

    const juce::ReferenceCountedObjectPtr<Target> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderActionQueue)
};
