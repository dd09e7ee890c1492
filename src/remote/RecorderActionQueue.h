// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class RecorderSession;

/** Hands a remote endpoint's actions, taken on its own thread, to the session
    on the message thread. An action still queued when its queue is destroyed
    is dropped, so it never runs against an endpoint or session that is gone:
    the window destroys the endpoints, and with them their queues, before the
    session.

    Construction and destruction: message thread. post: any thread.
*/
class RecorderActionQueue final
{
public:
    using Action = std::function<void (RecorderSession&)>;

    explicit RecorderActionQueue (RecorderSession& session);
    ~RecorderActionQueue();

    void post (Action action) const;

private:
    // Shared with the queued actions. `session` is cleared by the destructor;
    // both that write and the actions' reads happen on the message thread, so the
    // pointer needs no atomic. Only the reference count crosses threads.
    struct Target final : juce::ReferenceCountedObject
    {
        explicit Target (RecorderSession& r) : session (&r) {}
        RecorderSession* session;
    };

    const juce::ReferenceCountedObjectPtr<Target> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderActionQueue)
};
