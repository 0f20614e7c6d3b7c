// Keeps Xlib's default error handlers, which end the process on the spot, away from
// the engine: a window destroyed by another program or a lost display connection is
// only noted, and the main loop then ends the game in order.
#pragma once

namespace velmora::platform {

// Watches the X11 window of an SDL window (nothing happens for other video drivers).
// libX11 is reached through the copy SDL has loaded, so the engine does not link it.
void guardX11Window(void* sdlWindow);

// True once the watched window or the display connection has gone.
bool x11WindowLost();

}  // namespace velmora::platform
