// The window's picture placement, and the close button reaching the show
// as ESC (with SDL's display-less driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "host/window.h"
#include "vga_fixture.h"

TEST(FitFrame, WholeNumberScalingWhenTheWindowAllowsNearestOtherwise) {
  struct Case {
    int window_w, window_h, frame_w, frame_h;
    host::DisplayRect expected;
  };
  const Case cases[] = {
      // 336 x 252 (square pixels): three times fits exactly.
      {1008, 756, 336, 252, {0, 0, 1008, 756, true}},
      // A wider window centres it.
      {1200, 756, 336, 252, {96, 0, 1008, 756, true}},
      // 336 x 210 has pixels 1.2 times as tall: 5 x 6 does not fit here.
      {1008, 756, 336, 210, {0, 0, 1008, 756, false}},
      {1680, 1260, 336, 210, {0, 0, 1680, 1260, true}},
      // Two times would leave too much unused: nearest scaling fills it.
      {1000, 750, 336, 252, {0, 0, 1000, 750, false}},
      // Tall window: the 4:3 picture sits in the middle.
      {640, 1000, 336, 252, {0, 260, 640, 480, false}},
  };
  for (const Case& c : cases) {
    const host::DisplayRect r = host::fit_frame(c.window_w, c.window_h, c.frame_w, c.frame_h);
    EXPECT_EQ(r.x, c.expected.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.y, c.expected.y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.width, c.expected.width) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.height, c.expected.height) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(r.integer, c.expected.integer) << c.window_w << "x" << c.window_h;
  }
}

TEST(Window, CloseButtonPressesAndReleasesEsc) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  VgaMachine f(0x13);
  std::string error;
  auto window = host::Window::open(f.machine, error);
  unsetenv("SDL_VIDEODRIVER");
  if (!window) GTEST_SKIP() << error;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  window->present(f.next_frame());
  f.machine.advance_to(f.machine.now() + 1'000'000);
  EXPECT_EQ(f.machine.in_byte(0x60), 0x01);
  f.machine.advance_to(f.machine.now() + 200'000'000);
  EXPECT_EQ(f.machine.in_byte(0x60), 0x81);
}
