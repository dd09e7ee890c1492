// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/RecorderSession.h"

/** Ends the session's take, if one runs, and waits until the disk has written
    it (or the last take, ended some other way): what a user waits for before
    the next REC or before opening the files. */
inline void finishTake (RecorderSession& session)
{
    session.stopTake();
    session.getEngine().waitUntilFinished();
}
