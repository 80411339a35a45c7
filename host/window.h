// The show in a window (SDL2). Each frame is shown 4:3 with sharp pixels:
// whole-number scaling where the window allows it, otherwise sharp-bilinear
// (the largest whole number per axis, then the last fraction filtered).
// Where the display's renderer is itself software (a virtual X server, no
// GPU), the picture is drawn on the CPU instead, only its changed rows. ESC
// and the close button end the show as ESC does; Space or P pause, the period
// key steps one frame while paused, F12 saves the frame on screen, F11 and
// Alt+Enter toggle full screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/presenter.h"
#include "host/scaler.h"
#include "host/x11_probe.h"
#include "vga/adapter/frame.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// Where a frame goes in a window: the largest 4:3 rectangle that fits, and
// the whole-number scale per axis that comes closest to it from below.
struct DisplayRect {
  int x, y, width, height;
  int scale_x, scale_y;  // whole-number part of the scale, at least 1
  bool integer;          // the rectangle is exactly scale_x x scale_y times the frame
  bool operator==(const DisplayRect&) const = default;
};
DisplayRect fit_frame(int window_width, int window_height, int frame_width, int frame_height);

// The initial window: the largest whole multiple of a 4:3 picture of
// `base_width` x `base_height` that fits the usable area (at least one).
struct WindowSize {
  int width, height;
};
WindowSize initial_window_size(int usable_width, int usable_height, int base_width, int base_height);

class Window : public FrameView {
 public:
  // Opens the window hidden (show() shows it), or returns nullptr and says
  // why in `error`.
  static std::unique_ptr<Window> open(std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Where the display's renderer waits for its vertical sync: the refresh
  // period of the display the window is on; 0 otherwise (drawing on the CPU).
  pc::Nanos refresh_period() const override { return refresh_period_; }
  void show() override;
  // Shows the frame (and keeps it for redraws and screenshots).
  void present(pc::Frame frame) override;
  void wait_refresh() override;
  // Draws the kept frame again (after a resize while paused).
  void redraw();
  void set_title(const std::string& scene) override;
  // Handles the window's events and keys, waiting up to `wait_ms` for the
  // first one.
  void poll_events(int wait_ms = 0) override;

  bool paused() const { return paused_; }
  // F12 writes the frame one pixel per pixel (--raw) instead of 4:3.
  bool raw_screenshots = false;

  // What the keys and the close button ask of the show.
  std::function<void()> on_esc;
  std::function<void(bool paused)> on_pause;
  std::function<void()> on_step;

 private:
  Window(SDL_Window* window, SDL_Renderer* renderer);
  void handle(const SDL_Event& event);
  void send_esc();
  void toggle_fullscreen();
  void screenshot();
  // Draws `frame` with the CPU straight into the window's surface: all of
  // it, or only the rows that differ from the frame on screen; it becomes
  // the frame on screen.
  void draw_on_cpu(pc::Frame frame, bool everything);

  SDL_Window* window_;
  SDL_Renderer* renderer_;           // none where drawing is done on the CPU
  SDL_Texture* texture_ = nullptr;   // the frame, one texel per pixel
  SDL_Texture* scaled_ = nullptr;    // the frame at whole-number scale (sharp-bilinear)
  int scaled_width_ = 0;
  int scaled_height_ = 0;
  Scaler scaler_;                    // without a renderer: the picture on the CPU
  DisplayRect picture_{};            // where the scaler draws, in the surface below
  void* surface_ = nullptr;          // the window surface the scaler drew into
  std::vector<std::uint32_t> staging_;  // the picture, for a surface of another pixel format
  pc::Frame frame_;                  // the frame on screen
  X11Watch x11_watch_;               // a window destroyed from outside ends the show
  pc::Nanos refresh_period_ = 0;
  int unsynced_ = 0;                 // presents in a row that did not wait for a refresh
  bool paused_ = false;
  bool ended_ = false;               // ESC or a close request was sent
  int close_requests_ = 0;
  // Without a window manager, full screen is a borderless window over the
  // whole display; its former place is kept here.
  bool own_fullscreen_ = false;
  int saved_x_ = 0, saved_y_ = 0, saved_w_ = 0, saved_h_ = 0;
};

}  // namespace host
