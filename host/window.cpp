#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/png.h"

namespace host {

namespace {

constexpr int kBaseWidth = 336;  // a frame of the 240-line mode, border included: 4:3 with square pixels
constexpr int kBaseHeight = 252;

// Whether `renderer` draws on the CPU: SDL's own software renderer, or an
// OpenGL that is itself software. Drawing the picture ourselves then costs a
// fraction of what a software OpenGL spends on it.
bool draws_on_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return true;
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string != nullptr ? get_string(0x1F01 /* GL_RENDERER */) : nullptr;
  if (name == nullptr) return false;
  const std::string renderer_name(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (renderer_name.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

DisplayRect fit_frame(int window_width, int window_height, int frame_width, int frame_height) {
  frame_width = std::max(frame_width, 1);
  frame_height = std::max(frame_height, 1);
  int w = window_width;
  int h = window_width * 3 / 4;
  if (h > window_height) {
    h = window_height;
    w = window_height * 4 / 3;
  }
  const int sx = std::max(1, w / frame_width);
  const int sy = std::max(1, h / frame_height);
  return {(window_width - w) / 2, (window_height - h) / 2, w, h, sx, sy,
          w == sx * frame_width && h == sy * frame_height};
}

WindowSize initial_window_size(int usable_width, int usable_height, int base_width, int base_height) {
  const int k = std::max(1, std::min(usable_width / base_width, usable_height / base_height));
  return {k * base_width, k * base_height};
}

std::unique_ptr<Window> Window::open(std::string& error) {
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
  // The largest whole multiple of the picture that fits the desktop's usable
  // area with the window's frame (its size is known once the window exists).
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  SDL_Window* window = SDL_CreateWindow("Tessera", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth,
                                        kBaseHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  const bool gpu = window != nullptr && probe_x11(window).gpu;
  // With the display's vertical sync where it has one: frames are then shown
  // in its rhythm.
  SDL_Renderer* renderer =
      gpu ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (renderer == nullptr && gpu) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr && gpu) renderer = SDL_CreateRenderer(window, -1, 0);
  if (window == nullptr || (gpu && renderer == nullptr)) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (renderer == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else if (draws_on_cpu(renderer)) {
    // The window's own surface then, shared memory with the X server
    // rather than a texture of a software OpenGL.
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const WindowSize size =
      initial_window_size(usable.w - left - right, usable.h - top - bottom, kBaseWidth, kBaseHeight);
  SDL_SetWindowSize(window, size.width, size.height);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  std::unique_ptr<Window> shown(new Window(window, renderer));
  SDL_RendererInfo info;
  SDL_DisplayMode mode;
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
      SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 && mode.refresh_rate > 0) {
    shown->refresh_period_ = pc::kNanosPerSecond / mode.refresh_rate;
  }
  return shown;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer), x11_watch_(window) {}

Window::~Window() {
  if (x11_watch_.gone()) return;  // nothing left to free on the display
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::show() {
  SDL_ShowWindow(window_);
  if (renderer_ == nullptr) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
      SDL_FillRect(surface, nullptr, 0);
      SDL_UpdateWindowSurface(window_);
    }
    return;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void Window::set_title(const std::string& scene) { SDL_SetWindowTitle(window_, ("Tessera: " + scene).c_str()); }

void Window::present(pc::Frame frame) {
  if (x11_watch_.gone()) return;
  if (renderer_ == nullptr) {
    draw_on_cpu(std::move(frame), false);
    return;
  }
  if (texture_ == nullptr || frame_.width != frame.width || frame_.height != frame.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                 frame.height);
  }
  frame_ = std::move(frame);
  if (texture_ == nullptr) return;
  SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
  redraw();
}

void Window::draw_on_cpu(pc::Frame frame, bool everything) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || frame.pixels.empty()) {
    frame_ = std::move(frame);
    return;
  }
  const DisplayRect r = fit_frame(surface->w, surface->h, frame.width, frame.height);
  if (everything || surface != surface_ || !(r == picture_)) {
    SDL_FillRect(surface, nullptr, 0);
    scaler_.configure(r.width, r.height, frame.width, frame.height, r.scale_x, r.scale_y);
    picture_ = r;
    surface_ = surface;
    everything = true;
  }
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    frame_ = std::move(frame);
    scaler_.configure(0, 0, 0, 0, 1, 1);  // nothing drawn: all of the next frame is drawn
    return;
  }
  std::uint32_t* target = nullptr;
  int pitch = r.width;
  if (direct) {
    pitch = surface->pitch / 4;
    target = static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::size_t>(r.y) * pitch + r.x;
  } else {
    staging_.resize(static_cast<std::size_t>(r.width) * r.height);
    target = staging_.data();
  }
  std::vector<SDL_Rect> rects;
  for (const RowRun& run : scaler_.draw(frame, &frame_, target, pitch)) rects.push_back({r.x, r.y + run.first, r.width, run.end - run.first});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  frame_ = std::move(frame);
  if (!direct) {
    // Another pixel format: SDL converts the changed rows.
    for (SDL_Rect& rect : rects) {
      SDL_Surface* rows = SDL_CreateRGBSurfaceWithFormatFrom(
          staging_.data() + static_cast<std::size_t>(rect.y - r.y) * r.width, rect.w, rect.h, 32, r.width * 4,
          SDL_PIXELFORMAT_RGB888);
      if (rows == nullptr) continue;
      SDL_Rect place = rect;  // the blit clips its copy
      SDL_BlitSurface(rows, nullptr, surface, &place);
      SDL_FreeSurface(rows);
    }
  }
  if (everything) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
}

void Window::wait_refresh() {
  const auto before = std::chrono::steady_clock::now();
  redraw();
  // A driver that says it waits for the vertical sync and does not would
  // have the presenter spin: after a few presents that did not wait, frames
  // are shown at their own times instead.
  const bool waited = std::chrono::steady_clock::now() - before >= std::chrono::nanoseconds(refresh_period_ / 4);
  unsynced_ = waited ? 0 : unsynced_ + 1;
  if (unsynced_ > 10) refresh_period_ = 0;
}

void Window::redraw() {
  if (x11_watch_.gone()) return;
  if (renderer_ == nullptr) {
    draw_on_cpu(frame_, true);
    return;
  }
  if (texture_ == nullptr) return;
  int w, h;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const DisplayRect r = fit_frame(w, h, frame_.width, frame_.height);
  const SDL_Rect target{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Texture* source = texture_;
  if (!r.integer) {
    // Sharp-bilinear: whole-number scaling into a texture, then the last
    // fraction with linear filtering, so rows stay even and edges sharp.
    const int sw = r.scale_x * frame_.width, sh = r.scale_y * frame_.height;
    if (scaled_ == nullptr || scaled_width_ != sw || scaled_height_ != sh) {
      if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      scaled_width_ = sw;
      scaled_height_ = sh;
      if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    if (scaled_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = scaled_;
    }
  }
  SDL_RenderCopy(renderer_, source, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void Window::poll_events(int wait_ms) {
  // A window destroyed from outside ends the show as the close button does.
  if (x11_watch_.gone() && !ended_) send_esc();
  SDL_Event e;
  if (wait_ms > 0 && SDL_WaitEventTimeout(&e, wait_ms) != 0) handle(e);
  while (SDL_PollEvent(&e)) handle(e);
}

void Window::handle(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    // The first request ends the show as ESC would; a second one, should
    // the show not react, ends the process.
    if (++close_requests_ > 1) {
      std::fflush(stdout);
      std::_Exit(0);
    }
    send_esc();
  } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    redraw();
  } else if (e.type == SDL_KEYDOWN) {
    const SDL_Keycode key = e.key.keysym.sym;
    if (key == SDLK_PERIOD && paused_ && on_step) on_step();  // held down, it steps on
    if (e.key.repeat) return;
    if (key == SDLK_ESCAPE) send_esc();
    if ((key == SDLK_SPACE || key == SDLK_p) && !ended_) {
      paused_ = !paused_;
      if (on_pause) on_pause(paused_);
    }
    if (key == SDLK_F12) screenshot();
    if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) toggle_fullscreen();
  }
}

void Window::send_esc() {
  // The show must run on to leave.
  paused_ = false;
  ended_ = true;
  if (on_esc) on_esc();
}

void Window::screenshot() {
  if (frame_.pixels.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "tessera_%07.3fs.png", frame_.time / 1e9);
  std::string error;
  if (write_frame_png(name, frame_, raw_screenshots, error)) {
    std::fprintf(stderr, "tessera: saved %s\n", name);
  } else {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
  }
}

void Window::toggle_fullscreen() {
  if (own_fullscreen_) {
    own_fullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, saved_w_, saved_h_);
    SDL_SetWindowPosition(window_, saved_x_, saved_y_);
  } else if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
  } else if (probe_x11(window_).window_manager) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    // No one to ask: the window itself covers the display it is on.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
    SDL_GetWindowPosition(window_, &saved_x_, &saved_y_);
    SDL_GetWindowSize(window_, &saved_w_, &saved_h_);
    own_fullscreen_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  }
  redraw();
}

}  // namespace host
