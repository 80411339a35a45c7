/*
 * Runs the opening on an unchained 320 x 240 screen: each picture is drawn once into plane memory
 * and then moved only by changing the display start address, one retrace at a time, before the
 * palette fades. The ease table must be built before the first drop reads it.
 */
#include "scenes/opening/opening_scene.h"

#include "scene_pictures/scene_pictures.h"
#include "shell/show.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

using namespace vga_port;

namespace {

constexpr std::uint8_t kAllPlanes = 0x0F;

constexpr int kBytesPerLine = 80;
constexpr int kPictureWidth = 320;
constexpr int kPictureCentreLine = 360;
constexpr std::uint32_t kClearBytes = 64000;
constexpr std::uint32_t kPlaneBytes = 38400;  // 480 lines
constexpr std::uint16_t kRestingStart = 19200;  // line 240
constexpr int kColoursShown = 255;              // colour 255 stays black
constexpr std::uint8_t kBackground = 7;
constexpr std::uint8_t kBlack[3] = {0, 0, 0};

void fill_planes(pc::Machine& m, std::uint32_t bytes, std::uint8_t colour) {
  set_map_mask(m, kAllPlanes);
  // With all four planes enabled each byte written sets four pixels; 38400 bytes are 480 lines of
  // 80.
  for (std::uint32_t offset = 0; offset < bytes; ++offset) m.video_write(offset, colour);
}

const std::uint8_t* palette_of(const std::uint8_t* picture) { return picture + kRixPalette; }

void wait_frames(pc::Machine& m, int frames) {
  for (int i = 0; i < frames; ++i) wait_retrace(m);
}

void show_at(pc::Machine& m, std::uint16_t start) {
  // Waiting first makes each start address hold for one whole frame.
  wait_retrace(m);
  set_start_address(m, start);
}

std::uint16_t eased_start(const OpeningState& s, int i) {
  return static_cast<std::uint16_t>(kRestingStart - kBytesPerLine * s.EaseTable[i]);
}

}  // namespace

void set_mode_320x240(pc::Machine& m) {
  set_video_mode(m, kChunkyMode);
  program_unchained_320x240(m);
  fill_planes(m, kClearBytes, 0);
  black_palette(m);
}

void draw_opening_picture(Show& show) {
  pc::Machine& m = show.machine;
  const std::uint8_t* picture = show.opening.opening_picture;
  const int height = picture[6];  // the low byte of the height
  const int top = kPictureCentreLine - height / 2;
  const std::uint8_t* pixels = picture + kRixPixels;
  std::uint8_t line[kBytesPerLine];
  for (int plane = 0; plane < 4; ++plane) {
    set_map_mask(m, static_cast<std::uint8_t>(1 << plane));
    for (int y = 0; y < height; ++y) {
      // Unchained layout: pixel x sits in plane x & 3 at byte x >> 2, so plane p takes pixels 4b +
      // p; pixel 9 goes to plane 1, byte 2.
      for (int b = 0; b < kBytesPerLine; ++b) line[b] = pixels[y * kPictureWidth + 4 * b + plane];
      m.video_write_block(static_cast<std::uint32_t>(kBytesPerLine * (top + y)), line, kBytesPerLine);
    }
  }
}

void build_ease_table(std::uint16_t* ease_table) {
  for (int i = 0; i < 64; ++i) ease_table[i] = static_cast<std::uint16_t>(i * i / 16);
}

void opening_scene(Show& show) {
  pc::Machine& m = show.machine;
  OpeningState& s = show.opening;
  set_mode_320x240(m);
  set_colour(m, 255, 0, 0, 0);
  set_overscan(m, 255);
  set_start_address(m, 0);

  s.opening_picture = OpeningPicture1;
  draw_opening_picture(show);
  set_palette(m, 0, kColoursShown, palette_of(OpeningPicture1));
  // Rise at one line per frame until the picture's top is on screen line 72.
  for (std::uint32_t start = 0; start <= kRestingStart; start += kBytesPerLine)
    show_at(m, static_cast<std::uint16_t>(start));
  // Frames: 241 rising, 210 here, 30 dropping, 30 rising again, 70 held and 33 fading, 614 in all.
  wait_frames(m, 0xD2);

  build_ease_table(s.EaseTable);
  // Drop with growing steps; the picture leaves through the bottom.
  for (int i = 0; i <= 58; i += 2) show_at(m, eased_start(s, i));

  // Background everywhere in colour 7, which shows as colour 0 does now.
  set_colour(m, kBackground, 0x19, 0x19, 0x26);
  // All 480 lines are refilled, so the first picture's pixels are gone before the second is drawn.
  fill_planes(m, kPlaneBytes, kBackground);
  s.opening_picture = OpeningPicture2;
  draw_opening_picture(show);
  set_palette(m, 0, kColoursShown, palette_of(OpeningPicture2));
  // Rise with braking, to rest on screen lines 90..149.
  for (int i = 59; i >= 1; i -= 2) show_at(m, eased_start(s, i));
  wait_frames(m, 0x46);

  // Fade to black: k = 0, 2, ..., 62, shown one frame after each is mixed.
  std::uint8_t* scratch = m.extender.pools.high_current;
  for (int step = 0; step <= 32; ++step) {
    wait_retrace(m);
    if (step > 0) set_palette(m, 0, kColoursShown, scratch);
    mix_colour_palette(scratch, kBlack, palette_of(OpeningPicture2), kColoursShown, 2 * step);
  }
}
