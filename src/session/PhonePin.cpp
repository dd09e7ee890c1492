// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhonePin.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
// Hashes the UTF-8 of "<salt>:<pin>" and returns the digest as hex. protect and matches both build
// the input this way, so the same salt and PIN always give the same digest.
juce::String digestOf (const juce::String& salt, const juce::String& pin)
{
    return juce::SHA256 ((salt + ":" + pin).toUTF8()).toHexString();
}
} // namespace

namespace PhonePin
{
juce::String protect (const juce::String& pin)
{
    if (pin.isEmpty())
        return {};

    // 16 random bytes from the system generator, written as hex with no separators (the 0
    // argument). A colon therefore never appears in the salt, and matches can split the kept text
    // at the first colon.
    juce::MemoryBlock salt (16);
    juce::Random::getSystemRandom().fillBitsRandomly (salt.getData(), salt.getSize());
    const auto saltText = juce::String::toHexString (salt.getData(), (int) salt.getSize(), 0);
    return saltText + ":" + digestOf (saltText, pin);
}

bool isAcceptable (const juce::String& pin)
{
    return pin.length() >= minimumDigits && pin.containsOnly ("0123456789");
}

bool matches (const juce::String& kept, const juce::String& given)
{
    // An empty kept value means no PIN is set, so any given text is accepted.
    if (kept.isEmpty())
        return true;

    // The salt is the text before the first colon and the digest the text after it. The given PIN
    // is hashed with that same salt.
    const auto expected = kept.fromFirstOccurrenceOf (":", false, false).toStdString();
    const auto actual = digestOf (kept.upToFirstOccurrenceOf (":", false, false), given).toStdString();

    if (expected.size() != actual.size())
        return false;

    // Every character is compared and the differences are OR-ed together, so the loop takes the
    // same time wherever the first mismatch falls.
    unsigned char difference = 0;

    for (size_t i = 0; i < expected.size(); ++i)
        difference |= (unsigned char) (expected[i] ^ actual[i]);

    return difference == 0;
}
} // namespace PhonePin
