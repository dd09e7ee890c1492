// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/RecorderSession.h"

/** Whom the tests' commands come from, unless a test is about the source. */
inline constexpr auto screenSource = RecorderCommand::Source::screen;

/** Ends the session's take, if one runs, whatever the lock, as leaving the
    screen does, and waits until the disk has written it (or the last take,
    ended some other way): what a user waits for before the next REC or before
    opening the files. */
inline void finishTake (RecorderSession& session)
{
    session.execute (RecorderCommand::stop (RecorderCommand::Source::program));
    session.getEngine().waitUntilFinished();
}
