// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Everything a user or a remote control can ask of a session, as a plain
    value: what to do, its parameters and who asked. Every front end turns its
    input into one of these and hands it to RecorderSession::execute, so that
    the transport policy and the record-safe lock are applied in one place and
    the take's log can name who did what. Any thread may make and copy one.
*/
struct RecorderCommand final
{
    enum class Kind
    {
        start,
        stop,
        toggle, // stop a running take, or start one
        marker, // `name`, empty for "Marker <n>"
        arm, // track `slot` to `on`
        armAll, // every track to `on`
        lock, // the record-safe lock to `on`
        clearOvers // of track `slot`, or of every track when it is -1
    };

    /** Who asked: the lock holds back the screen's mouse and the keyboard, not
        the remotes, and not the program ending a take because it is asked to
        leave or quit (after the screen has asked, or on SIGTERM). */
    enum class Source
    {
        screen,
        keyboard,
        osc,
        webRemote, // the HTTP port of web-remote pages and controllers
        phonePage,
        program
    };

    Kind kind = Kind::toggle;
    Source source = Source::screen;
    int slot = -1;
    bool on = false;
    juce::String name;

    static RecorderCommand start (Source from) { return { Kind::start, from, -1, false, {} }; }
    static RecorderCommand stop (Source from) { return { Kind::stop, from, -1, false, {} }; }
    static RecorderCommand toggle (Source from) { return { Kind::toggle, from, -1, false, {} }; }
    static RecorderCommand marker (Source from, const juce::String& markerName = {}) { return { Kind::marker, from, -1, false, markerName }; }
    static RecorderCommand arm (Source from, int trackSlot, bool armed) { return { Kind::arm, from, trackSlot, armed, {} }; }
    static RecorderCommand armAll (Source from, bool armed) { return { Kind::armAll, from, -1, armed, {} }; }
    static RecorderCommand lock (Source from, bool locked) { return { Kind::lock, from, -1, locked, {} }; }
    static RecorderCommand clearOvers (Source from, int trackSlot = -1) { return { Kind::clearOvers, from, trackSlot, false, {} }; }

    /** "the screen", "OSC", ...: how the take's log names the source. */
    static const char* describe (Source source);

    /** Whether the record-safe lock, while on, refuses this command when a take
        does or does not run. Starting, markers and clearing overs end
        nothing and pass. */
    bool isHeldByLock (bool recording) const;
};

/** What became of a command, for the front end that sent it to show. */
struct CommandOutcome final
{
    enum class Result
    {
        done,
        warned, // done, with `reason` to show (a take started on a small disk)
        refused, // nothing changed, `reason` says why
        unchanged // there was nothing to do (a stop with no take running)
    };

    Result result = Result::done;
    juce::String reason;

    bool succeeded() const noexcept { return result == Result::done || result == Result::warned; }
};
