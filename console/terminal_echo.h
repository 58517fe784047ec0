// The answer line shown on the controlling terminal while standard output is redirected:
// the echo renderer with that terminal as its sink, telling the hand-back whether a line
// stands unfinished on its row.
#pragma once

#include <memory>

#include "console/echo_renderer.h"

namespace kivron::platform {

/// The echo on terminal `fd`, drawn with `encoder`; the terminal's width is read from `fd`.
std::unique_ptr<LineEcho> openTerminalEcho(int fd, GlyphEncoder encoder, bool linuxConsole);

}  // namespace kivron::platform
