#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/keyboard.h"

namespace host {

namespace {

constexpr int kInitialWidth = 1008;  // 3 x a 336-pixel frame, 4:3
constexpr int kInitialHeight = 756;
constexpr pc::Nanos kKeyHold = 100'000'000;

}  // namespace

// Whole-number scaling is taken when it fills at least 80% of the width the
// plain 4:3 fit would; otherwise nearest-neighbour scaling to that fit.
DisplayRect fit_frame(int window_width, int window_height, int frame_width, int frame_height) {
  int w = window_width;
  int h = window_width * 3 / 4;
  if (h > window_height) {
    h = window_height;
    w = window_height * 4 / 3;
  }
  // A frame pixel is 3W/4H times as tall as it is wide on a 4:3 screen.
  const int aspect_num = 3 * frame_width;
  const int aspect_den = 4 * std::max(frame_height, 1);
  for (int sx = window_width / std::max(frame_width, 1); sx >= 1; --sx) {
    if ((sx * aspect_num) % aspect_den != 0) continue;
    const int iw = sx * frame_width;
    const int ih = sx * aspect_num / aspect_den * frame_height;
    if (iw > window_width || ih > window_height) continue;
    if (5 * iw >= 4 * w) return {(window_width - iw) / 2, (window_height - ih) / 2, iw, ih, true};
    break;
  }
  return {(window_width - w) / 2, (window_height - h) / 2, w, h, false};
}

std::unique_ptr<Window> Window::open(pc::Machine& machine, std::string& error) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    error = "cannot open a window (no display found); try --headless";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    return nullptr;
  }
  // Without a display SDL falls back to drivers that show nothing; unless
  // asked for by name, that is no window.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "cannot open a window (no display found); try --headless";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Window* window = SDL_CreateWindow("Tessera", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kInitialWidth,
                                        kInitialHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::unique_ptr<Window>(new Window(machine, window, renderer));
}

Window::Window(pc::Machine& machine, SDL_Window* window, SDL_Renderer* renderer)
    : machine_(machine), window_(window), renderer_(renderer) {}

Window::~Window() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::present(const pc::Frame& frame) {
  poll_events();
  if (texture_ == nullptr || texture_width_ != frame.width || texture_height_ != frame.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                 frame.height);
    texture_width_ = frame.width;
    texture_height_ = frame.height;
    if (texture_ == nullptr) return;
  }
  SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
  int w, h;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const DisplayRect r = fit_frame(w, h, frame.width, frame.height);
  const SDL_Rect target{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void Window::poll_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      // The first request ends the show as ESC would; a second one, should
      // the show not react, ends the process.
      if (++close_requests_ > 1) {
        SDL_Quit();
        std::exit(0);
      }
      send_esc();
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_ESCAPE) send_esc();
      if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) toggle_fullscreen();
    }
  }
}

void Window::send_esc() {
  const pc::Nanos now = machine_.now();
  machine_.keyboard.schedule(now, pc::Keyboard::kEscPress);
  machine_.keyboard.schedule(now + kKeyHold, pc::Keyboard::kEscPress | pc::Keyboard::kReleaseBit);
}

void Window::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace host
