#include "host/x11_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

namespace host {

struct X11Watch::State {
  Display* display = nullptr;
  XID window = 0;
  XErrorHandler previous = nullptr;
  bool gone = false;
};

namespace {

// The window's X display and id, or false off X11.
bool x11_window(SDL_Window* window, Display*& display, XID& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

bool window_manager_running(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data);
  const bool found = status == Success && data != nullptr && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

bool direct_rendering(Display* display) {
  int opcode, event, error;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) || XQueryExtension(display, "DRI2", &opcode, &event, &error);
}

// Xlib calls its error handler with the display alone: the watch is kept
// in the display's context table, under the root window.
XContext watch_context() { return XStringToContext("tessera window watch"); }

X11Watch::State* watch_of(Display* display) {
  XPointer data = nullptr;
  if (XFindContext(display, DefaultRootWindow(display), watch_context(), &data) != 0) return nullptr;
  return reinterpret_cast<X11Watch::State*>(data);
}

int on_x_error(Display* display, XErrorEvent* error) {
  X11Watch::State* watch = watch_of(display);
  if (watch == nullptr) return 0;
  if (watch->gone ||
      (error->resourceid == watch->window && (error->error_code == BadWindow || error->error_code == BadDrawable))) {
    watch->gone = true;
    return 0;
  }
  return watch->previous != nullptr ? watch->previous(display, error) : 0;
}

}  // namespace

X11Facts probe_x11(SDL_Window* window) {
  Display* display = nullptr;
  XID id = 0;
  if (!x11_window(window, display, id)) return {};
  return {window_manager_running(display), direct_rendering(display)};
}

X11Watch::X11Watch(SDL_Window* window) {
  auto state = std::make_unique<State>();
  if (!x11_window(window, state->display, state->window)) return;
  if (XSaveContext(state->display, DefaultRootWindow(state->display), watch_context(),
                   reinterpret_cast<XPointer>(state.get())) != 0) {
    return;
  }
  state->previous = XSetErrorHandler(on_x_error);
  state_ = std::move(state);
}

X11Watch::~X11Watch() {
  if (!state_) return;
  // A lost window's errors may come until the process ends: its watch stays.
  if (state_->gone) {
    static_cast<void>(state_.release());
    return;
  }
  // The entry in the display's table goes with the display.
  XSetErrorHandler(state_->previous);
}

bool X11Watch::gone() const { return state_ && state_->gone; }

}  // namespace host
