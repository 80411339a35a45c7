// What an X server tells about the window SDL made, asked through Xlib. On
// other display systems nothing is asked and SDL is trusted.
#pragma once

#include <memory>

struct SDL_Window;

namespace host {

struct X11Facts {
  // A window manager looks after the window. Without one SDL's full screen
  // only believes the window covers the display.
  bool window_manager = true;
  // OpenGL may run on a GPU: the server offers direct rendering (DRI2 or
  // DRI3). Without it OpenGL is software, and asking is far cheaper than
  // starting it.
  bool gpu = true;
};
X11Facts probe_x11(SDL_Window* window);

// Notices the window being destroyed by another program. Xlib's own error
// handler would end the process on the errors that follow; while the watch
// lives they are taken: those about the window, and once it is gone all.
class X11Watch {
 public:
  explicit X11Watch(SDL_Window* window);
  ~X11Watch();
  X11Watch(const X11Watch&) = delete;
  X11Watch& operator=(const X11Watch&) = delete;

  bool gone() const;

  struct State;

 private:
  std::unique_ptr<State> state_;  // none off X11
};

}  // namespace host
