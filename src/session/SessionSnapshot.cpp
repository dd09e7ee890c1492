// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionSnapshot.h"

const char* SessionSnapshot::transportName() const noexcept
{
    switch (transport)
    {
        case Transport::recording:
            return "RECORDING";
        case Transport::finishing:
            return "FINISHING";
        case Transport::stopped:
            return "STOPPED";
    }

    // Reached only for a value outside the three enumerators, which then reads as stopped.
    return "STOPPED";
}

juce::String SessionSnapshot::timeText() const
{
    juce::String text;
    // Truncates, so 59.9996 seconds shows as "00:00:59.999".
    StatusText::formatTime (seconds, text);
    return text;
}
