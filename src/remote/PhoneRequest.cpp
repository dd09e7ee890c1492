// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhoneRequest.h"

#include <algorithm>
#include <cctype>

namespace
{
// Header names are compared in lower case; the unsigned char cast keeps tolower defined for bytes
// of 0x80 and over.
std::string lowerCase (std::string_view text)
{
    std::string lower (text);

    for (auto& c : lower)
        c = (char) std::tolower ((unsigned char) c);

    return lower;
}

// Only spaces and tabs around a header value are removed.
std::string_view trimmed (std::string_view text)
{
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix (1);

    while (! text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix (1);

    return text;
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';

    c = (char) std::tolower ((unsigned char) c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
} // namespace

PhoneRequest PhoneRequest::parse (std::string_view received)
{
    PhoneRequest request;
    // The headers end at the first blank line.
    const auto headerEnd = received.find ("\r\n\r\n");

    if (headerEnd == std::string_view::npos)
    {
        // With no blank line among maxBytes received, waiting longer cannot help.
        request.state = received.size() >= maxBytes ? State::tooLarge : State::incomplete;
        return request;
    }

    const auto lineEnd = received.find ("\r\n");
    const auto line = received.substr (0, lineEnd);
    const auto firstSpace = line.find (' ');
    const auto lastSpace = line.rfind (' ');
    // Set before the checks, so every early return below reports bad.
    request.state = State::bad;

    // The request line needs two spaces and a version starting "HTTP/1.": in "GET /api/status
    // HTTP/1.1" the spaces are at 3 and 15 and the target is "/api/status".
    if (firstSpace == std::string_view::npos || lastSpace <= firstSpace || line.substr (lastSpace + 1, 7) != "HTTP/1.")
        return request;

    request.method = std::string (line.substr (0, firstSpace));
    const auto target = line.substr (firstSpace + 1, lastSpace - firstSpace - 1);
    const auto question = target.find ('?');

    // Only the part before '?' is the path; with no '?' the whole target is.
    if (target.empty() || target.front() != '/' || ! decode (target.substr (0, question), request.path))
        return request;

    if (question != std::string_view::npos)
    {
        // Pairs are split at '&'; a pair without '=' gets an empty value, and a repeated name
        // keeps its last value.
        for (auto rest = target.substr (question + 1); ! rest.empty();)
        {
            const auto pair = rest.substr (0, rest.find ('&'));
            // min keeps the last pair, which has no '&' after it, from removing more than remains.
            rest.remove_prefix (std::min (pair.size() + 1, rest.size()));
            const auto equals = pair.find ('=');
            std::string name, value;

            if (! decode (pair.substr (0, equals), name) || (equals != std::string_view::npos && ! decode (pair.substr (equals + 1), value)))
                return request;

            request.query[name] = value;
        }
    }

    size_t bodyLength = 0;

    // When a blank line follows the request line directly, headerEnd equals lineEnd and there are
    // no headers.
    const auto headers = headerEnd > lineEnd ? received.substr (lineEnd + 2, headerEnd - lineEnd - 2) : std::string_view();

    if (! request.readHeaders (headers, bodyLength))
        return request;

    // Headers ending at 100 with a Content-Length of 20 give 100 + 4 + 20 = 124.
    request.length = headerEnd + 4 + bodyLength;
    // The declared length decides tooLarge, so an oversized body is refused before it arrives.
    request.state = request.length > maxBytes ? State::tooLarge : (received.size() < request.length ? State::incomplete : State::complete);
    return request;
}

bool PhoneRequest::readHeaders (std::string_view headers, size_t& bodyLength)
{
    while (! headers.empty())
    {
        const auto end = headers.find ("\r\n");
        const auto header = headers.substr (0, end);
        // A last line with no CRLF after it is taken whole.
        headers.remove_prefix (end == std::string_view::npos ? headers.size() : end + 2);
        const auto colon = header.find (':');

        if (colon == std::string_view::npos || colon == 0)
            return false;

        const auto name = lowerCase (header.substr (0, colon));
        const auto value = trimmed (header.substr (colon + 1));

        if (name == "content-length")
        {
            // Six digits at most keep stoul from throwing and the value under 1000000; anything
            // above maxBytes is still refused by parse().
            if (value.empty() || value.size() > 6 || value.find_first_not_of ("0123456789") != std::string_view::npos)
                return false;

            // A repeated Content-Length keeps the last one.
            bodyLength = std::stoul (std::string (value));
        }
        else if (name == "x-molvane-pin")
        {
            pinHeader = std::string (value);
        }
    }

    return true;
}

// Percent escapes and '+' for a space; an escape that is cut off or not hex,
// or one that decodes to a control character, makes the request bad.
bool PhoneRequest::decode (std::string_view text, std::string& out)
{
    out.clear();

    for (size_t i = 0; i < text.size(); ++i)
    {
        auto c = text[i];

        if (c == '+')
            c = ' ';
        else if (c == '%')
        {
            // An escape needs two characters after the '%'.
            if (i + 2 >= text.size())
                return false;

            const int high = hexValue (text[i + 1]), low = hexValue (text[i + 2]);

            if (high < 0 || low < 0)
                return false;

            // "%2F" gives 47, '/'.
            c = (char) (high * 16 + low);
            i += 2;
        }

        // Checked after decoding, so an escaped NUL or DEL is refused as well; bytes of 0x80 and
        // over pass.
        if ((unsigned char) c < 0x20 || c == 0x7f)
            return false;

        out += c;
    }

    return true;
}

std::string PhoneRequest::parameter (const std::string& name) const
{
    const auto found = query.find (name);
    // An absent parameter and an empty one both give "".
    return found != query.end() ? found->second : std::string();
}
