#include "backends/sdl/x11_watch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace {

Window watched = 0;
Display* display = nullptr;
int (*syncDisplay)(Display*, Bool) = nullptr;
bool gone = false;
XErrorHandler previousHandler = nullptr;

// Xlib's default handler ends the process with status 1. Errors about the
// watched window mean it is gone; errors about anything else go to the
// handler that was there before.
int onXError(Display* display, XErrorEvent* error) {
    if (gone || (watched != 0 && error->resourceid == watched)) {
        gone = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

// SDL links Xlib itself; the handler setter is looked up in the copy already
// loaded, so the program needs no link of its own to it.
void watchX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    const auto setHandler = xlib ? reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")) : nullptr;
    if (!setHandler) return;
    watched = info.info.x11.window;
    display = info.info.x11.display;
    syncDisplay = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
    previousHandler = setHandler(onXError);
    // The window's DestroyNotify, for a window destroyed while nothing is
    // sent to it.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void noteWindowSystemEvent(const SDL_Event& event) {
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (watched != 0 && msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
        msg->msg.x11.event.xdestroywindow.window == watched) {
        gone = true;
    }
}

bool x11WindowGone() { return gone; }

void x11RoundTrip() {
    if (syncDisplay && !gone) syncDisplay(display, False);
}
