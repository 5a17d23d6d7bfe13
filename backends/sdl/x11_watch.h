// Notices an X11 window destroyed from outside (xdotool windowclose, a window
// manager cleaning up), so that it ends the program as closing it does
// instead of Xlib ending the process at the next request that names it.
#pragma once

#include <SDL.h>

// Starts watching the window when it is an X11 one; does nothing otherwise.
void watchX11Window(SDL_Window* window);

// Looks at one raw window-system event (SDL_SYSWMEVENT).
void noteWindowSystemEvent(const SDL_Event& event);

// True once the watched window is gone.
bool x11WindowGone();

// Waits until the X server has handled everything sent to it so far, so
// that the events it made from that (keys of other clients too) are ours to
// read. Nothing outside X11.
void x11RoundTrip();
