// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string>

/** Who may try the phone page's PIN, and how often, so that guessing it takes
    longer than any show:

    - an address that gave failuresAllowed wrong PINs is shut out for
      lockoutMs, and a lockout in force is never forgotten;
    - all addresses together get failuresPerSecond wrong PINs a second (an
      attacker who changes addresses gains nothing), but for the addresses
      that gave the right PIN before, so that the crew's phones go on working
      while someone guesses;
    - memory is bounded: beyond addressesKept, the entries that are not shut
      out are forgotten, oldest first; when all are shut out, a new address
      may not try until one is free.

    Connections' thread only (the phone page's server).
*/
class PinGuard final
{
public:
    static constexpr int failuresAllowed = 5;
    static constexpr juce::uint32 lockoutMs = 60000;
    static constexpr int failuresPerSecond = 10;
    static constexpr size_t addressesKept = 1024;
    static constexpr size_t trustedKept = 64;

    PinGuard() = default;

    /** Whether `peer` gets in: asks `pinIsRight` only when it may try. */
    bool admit (const std::string& peer, const std::function<bool()>& pinIsRight, juce::uint32 nowMs);

    /** How long `peer` is still shut out, in ms; 0 when it may try. */
    juce::uint32 lockoutLeftMs (const std::string& peer, juce::uint32 nowMs) const;

    /** Test hook: addresses remembered with failures. */
    size_t addressesRemembered() const noexcept { return failures.size(); }

private:
    struct Failures
    {
        int count = 0;
        juce::uint32 lockedUntilMs = 0;
        juce::uint64 order = 0; // of the last failure, for forgetting the oldest first
    };

    bool isShutOut (const Failures& entry, juce::uint32 nowMs) const noexcept;
    bool globalLimitReached (juce::uint32 nowMs);
    void fail (const std::string& peer, juce::uint32 nowMs);
    bool makeRoom (juce::uint32 nowMs);
    void trust (const std::string& peer);

    std::map<std::string, Failures> failures; // by address
    std::map<std::string, juce::uint64> trusted; // addresses that gave the right PIN, by when
    juce::uint64 events = 0;
    juce::uint32 windowStartMs = 0;
    int windowFailures = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PinGuard)
};
