// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PinGuard.h"

#include <algorithm>

namespace
{
// Compares wrapping 32-bit millisecond stamps by the sign of their difference, so the test holds
// across the wrap: with now 5 and a deadline of 0xFFFFFFF0, the difference is 21 and the deadline
// is reached.
bool reached (juce::uint32 now, juce::uint32 deadline)
{
    return (juce::int32) (now - deadline) >= 0;
}
} // namespace

bool PinGuard::admit (const std::string& peer, const std::function<bool()>& pinIsRight, juce::uint32 nowMs)
{
    // A peer in a lockout is refused first, without asking pinIsRight and without touching the
    // shared window.
    if (const auto found = failures.find (peer); found != failures.end() && isShutOut (found->second, nowMs))
        return false;

    const bool known = trusted.count (peer) > 0;

    // A new address must also find room in `failures` before its PIN is asked, so a later fail()
    // can insert it without having to evict anything.
    if ((! known && globalLimitReached (nowMs)) || (failures.count (peer) == 0 && ! makeRoom (nowMs)))
        return false;

    // A right PIN wipes the address's failures and renews its place among the trusted.
    if (pinIsRight())
    {
        failures.erase (peer);
        trust (peer);
        return true;
    }

    // Only failures from addresses not trusted fill the shared window, so a trusted phone's typos
    // never use up everyone's allowance.
    if (! known)
        ++windowFailures;

    fail (peer, nowMs);
    return false;
}

juce::uint32 PinGuard::lockoutLeftMs (const std::string& peer, juce::uint32 nowMs) const
{
    const auto found = failures.find (peer);
    // While shut out, the unsigned difference is the time left; otherwise 0.
    return found != failures.end() && isShutOut (found->second, nowMs) ? found->second.lockedUntilMs - nowMs : 0;
}

bool PinGuard::isShutOut (const Failures& entry, juce::uint32 nowMs) const noexcept
{
    return entry.count >= failuresAllowed && ! reached (nowMs, entry.lockedUntilMs);
}

bool PinGuard::globalLimitReached (juce::uint32 nowMs)
{
    // A fixed one-second window, restarted by the first call at or after its end; the unsigned
    // difference stays right across the clock's wrap.
    if (nowMs - windowStartMs >= 1000)
    {
        windowStartMs = nowMs;
        windowFailures = 0;
    }

    return windowFailures >= failuresPerSecond;
}

// The room was made before the try; the entry is looked up afresh, so that
// no reference outlives a change of the map.
void PinGuard::fail (const std::string& peer, juce::uint32 nowMs)
{
    auto& entry = failures[peer];
    entry.order = ++events;

    // admit refuses while a lockout runs, so a later failure only comes once it has ended; the
    // count is still 5 or more, so that one wrong PIN locks the address for another lockoutMs.
    if (++entry.count >= failuresAllowed)
        entry.lockedUntilMs = nowMs + lockoutMs;
}

bool PinGuard::makeRoom (juce::uint32 nowMs)
{
    if (failures.size() < addressesKept)
        return true;

    auto oldest = failures.end();

    // Looks for the entry with the smallest order among those not shut out; entries in a lockout
    // are never chosen.
    for (auto i = failures.begin(); i != failures.end(); ++i)
        if (! isShutOut (i->second, nowMs) && (oldest == failures.end() || i->second.order < oldest->second.order))
            oldest = i;

    // Every kept address is locked out, so the new one is turned away.
    if (oldest == failures.end())
        return false;

    failures.erase (oldest);
    return true;
}

void PinGuard::trust (const std::string& peer)
{
    trusted[peer] = ++events;

    // At most trustedKept addresses stay trusted: adding the 65th drops the one with the smallest
    // stamp, which is the one that least recently gave the right PIN.
    if (trusted.size() > trustedKept)
        trusted.erase (std::min_element (trusted.begin(), trusted.end(), [] (const auto& a, const auto& b)
                                         { return a.second < b.second; }));
}
