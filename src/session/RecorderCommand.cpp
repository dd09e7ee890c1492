// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderCommand.h"

// A value outside the listed ones falls through to an empty string.
const char* RecorderCommand::describe (Source source)
{
    switch (source)
    {
        case Source::screen:
            return "the screen";
        case Source::keyboard:
            return "the keyboard";
        case Source::osc:
            return "OSC";
        case Source::webRemote:
            return "the HTTP remote";
        case Source::phonePage:
            return "the phone page";
        case Source::program:
            return "the program";
    }

    return "";
}

bool RecorderCommand::isHeldByLock (bool recording) const
{
    // Commands from the remotes and from the program are never held, whatever their kind.
    if (source != Source::screen && source != Source::keyboard)
        return false;

    switch (kind)
    {
        case Kind::stop:
        case Kind::arm:
        case Kind::armAll:
            return true;
        // A toggle is held only while recording, when it would stop the take. While stopped it
        // would start one, so it passes.
        case Kind::toggle:
            return recording;
        case Kind::start:
        case Kind::marker:
        case Kind::lock:
        case Kind::clearOvers:
            return false;
    }

    return false;
}
