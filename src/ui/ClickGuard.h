// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <limits>

/** Ignores a click on a button that comes too soon after the button changed
    what it does: the second click of a double click on REC would otherwise stop
    the take that the first one started. Message thread; times come from a
    monotonic clock in milliseconds. */
class ClickGuard final
{
public:
    static constexpr double quietMs = 500.0;

    /** The button now does something else (REC became STOP, or back). */
    void changed (double nowMs) noexcept { changedAtMs = nowMs; }

    bool accepts (double nowMs) const noexcept { return nowMs - changedAtMs >= quietMs; }

private:
    double changedAtMs = std::numeric_limits<double>::lowest();
};
