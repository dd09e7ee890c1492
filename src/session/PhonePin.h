// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The phone page's PIN as it is kept: never the PIN itself, but a random salt
    and the SHA-256 of salt and PIN ("<salt>:<digest>", hex), so that the
    settings file does not give it away. Pure; any thread. */
namespace PhonePin
{
/** A PIN's fewest digits: with the phone page's limits on wrong PINs, guessing
    one takes days, not minutes. */
constexpr int minimumDigits = 6;

/** What the settings say of a PIN that is not taken. */
inline const char* const tooShort = "A PIN needs at least 6 digits, and digits only.";

/** Whether `pin` may be set: minimumDigits digits or more, nothing else. */
bool isAcceptable (const juce::String& pin);

/** What to keep for `pin`; empty for an empty PIN (the page is open). */
juce::String protect (const juce::String& pin);

/** Whether `given` is the PIN that `kept` was made from, in a time that does
    not depend on how much of it matches. An empty `kept` matches anything. */
bool matches (const juce::String& kept, const juce::String& given);
} // namespace PhonePin
