// The show in a window (SDL2): each finished frame is shown at the virtual
// retrace it belongs to, stretched to 4:3 with sharp pixels; ESC and the
// close button reach the show as ESC; Alt+Enter and F11 toggle full screen.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"
#include "vga/adapter/frame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// Where a frame goes in a window: the largest 4:3 rectangle that fits,
// with whole-number scale factors for both axes when such a rectangle fits.
struct DisplayRect {
  int x, y, width, height;
  bool integer;  // every frame pixel covers the same whole number of pixels
};
DisplayRect fit_frame(int window_width, int window_height, int frame_width, int frame_height);

class Window {
 public:
  // Opens the window, or returns nullptr and says why in `error`.
  static std::unique_ptr<Window> open(pc::Machine& machine, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the frame and handles the window's events.
  void present(const pc::Frame& frame);

 private:
  Window(pc::Machine& machine, SDL_Window* window, SDL_Renderer* renderer);
  void poll_events();
  void send_esc();
  void toggle_fullscreen();

  pc::Machine& machine_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  int close_requests_ = 0;
};

}  // namespace host
