// The handlers are installed through dlsym on the libX11 that SDL's X11 driver opened
// (RTLD_NOLOAD: it is never loaded just for this). The protocol-error handler notes
// errors about the watched window and lets Xlib go on; the I/O error handler and the
// I/O exit handler (libX11 1.7 and later) note the lost connection and return, so
// Xlib no longer calls exit().
#include "platform/X11Guard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace velmora::platform {

namespace {

std::atomic<bool> g_lost{false};
std::atomic<unsigned long> g_window{0};

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using IoExitHandler = void (*)(Display*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetIoExitHandler = void (*)(Display*, IoExitHandler, void*);

int onProtocolError(Display*, XErrorEvent* error) {
  // A request on a window that another program destroyed fails with BadWindow or
  // BadDrawable; errors about anything else are left to the requests that made them.
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == g_window.load()) {
    if (!g_lost.exchange(true)) std::fputs("velmora: the window was destroyed from outside\n", stderr);
  }
  return 0;
}

int onIoError(Display*) {
  if (!g_lost.exchange(true)) std::fputs("velmora: the connection to the display was lost\n", stderr);
  return 0;
}

void onIoExit(Display*, void*) {
  g_lost = true;  // returning keeps the process alive for an orderly end
}

}  // namespace

void guardX11Window(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return;
  auto setError = reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"));
  auto setIoError = reinterpret_cast<SetIoErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
  auto setIoExit = reinterpret_cast<SetIoExitHandler>(dlsym(library, "XSetIOErrorExitHandler"));
  g_window = info.info.x11.window;
  if (setError != nullptr) setError(onProtocolError);
  if (setIoError != nullptr) setIoError(onIoError);
  if (setIoExit != nullptr) setIoExit(info.info.x11.display, onIoExit, nullptr);
  dlclose(library);  // SDL still holds it
}

bool x11WindowLost() {
  return g_lost.load();
}

}  // namespace velmora::platform
