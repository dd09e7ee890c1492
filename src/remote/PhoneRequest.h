// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <string_view>

/** An HTTP request to the phone page's server, read from what has arrived of
    it: the method, the path, the query's parameters (percent-decoded), the PIN
    header and the length of the whole request with its body. Only what the
    page sends is understood; anything else is `bad`. A plain value; pure.
*/
struct PhoneRequest
{
    /** Longer requests (headers and body) are refused. */
    static constexpr size_t maxBytes = 16384;

    enum class State
    {
        incomplete, // wait for more
        complete,
        bad, // malformed: 400
        tooLarge // over maxBytes: 413
    };

    static PhoneRequest parse (std::string_view received);

    /** A query parameter, or "" when absent. */
    std::string parameter (const std::string& name) const;

    State state = State::incomplete;
    std::string method, path, pinHeader;
    std::map<std::string, std::string> query;
    size_t length = 0; // of the request line, headers and body

private:
    static bool decode (std::string_view text, std::string& out);
    bool readHeaders (std::string_view headers, size_t& bodyLength);
};
