// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/RecorderSession.h"

#include <string>

/** What the phone page shows, as one line of JSON: the transport (state, take,
    time, bytes), the safety status with its colour as on the screen and the
    figures behind it (disk time left, drops, write errors, interruptions,
    xruns, part), the lock, the take's markers (count and the newest few) and
    every track's number, name, arming, input and peak level (linear, 1 = full
    scale). Message thread only: it reads the session. */
namespace PhoneStatus
{
/** Markers listed by name; the count covers all of them. */
constexpr int markersListed = 5;

std::string toJson (const RecorderSession& session);
} // namespace PhoneStatus
