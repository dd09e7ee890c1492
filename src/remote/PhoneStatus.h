// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/SessionSnapshot.h"

#include <string>

/** What the phone page shows, as one line of JSON written from a picture of
    the session: the transport (state, take, time, bytes), the safety status
    with its colour as on the screen and the figures behind it (disk time
    left, drops, write errors, interruptions, xruns, part), the lock, the
    take's markers (count and the newest few) and every track's number, name,
    arming, input and peak level (linear, 1 = full scale). Any thread.
*/
namespace PhoneStatus
{
std::string toJson (const SessionSnapshot& picture);
} // namespace PhoneStatus
