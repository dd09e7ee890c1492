// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/** The phone page: one self-contained HTML document (its style and script
    inside, nothing fetched from elsewhere), made from phone/page.html when
    the build is configured. */
namespace PhonePage
{
extern const std::string html;
} // namespace PhonePage
