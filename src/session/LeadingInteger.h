// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <climits>
#include <cstdlib>

/** The leading decimal integer of a text, read the way C's atoi reads it
    (white space, an optional sign, digits up to the first other character; 0
    when there are none), except that a number beyond the int range saturates
    instead of being undefined. Any thread. */
inline int leadingInteger (const juce::String& text)
{
    const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}
