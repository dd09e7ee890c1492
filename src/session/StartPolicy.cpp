// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartPolicy.h"

namespace StartPolicy
{
StartAnswer check (juce::int64 bytesPerSecond, juce::int64 freeBytes)
{
    // An unknown rate or free space gives the default answer: started, with no reason.
    if (bytesPerSecond <= 0 || freeBytes <= 0)
        return {};

    // At 1,000,000 bytes per second a take is refused below 600,000,000 free bytes and warned
    // below 28,800,000,000.
    if (freeBytes < bytesPerSecond * refuseBelowSeconds)
        return { StartAnswer::Outcome::refused, "Not enough free disk space for 10 minutes of recording." };

    if (freeBytes < bytesPerSecond * warnBelowSeconds)
        return { StartAnswer::Outcome::warned, "Free disk space is below the estimate for 8 hours. Recording will start, but keep an eye on the disk warning." };

    return {};
}
} // namespace StartPolicy
