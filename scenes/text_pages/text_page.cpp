/*
 * Runs one text page on two display pages 8,000 bytes apart: each frame draws into the back page
 * and flip_pages shows it. Plane 0 holds the rings and plane 2 the flying particles, cleared each
 * frame. Plane 3 holds the landed text, written into both pages so it lasts through the flips.
 * show_text_page builds the targets and parks the particles, then runs the intro, particle phase,
 * hold, ring fade, still pause and break-up in that order.
 */
#include "scenes/text_pages/text_page.h"

#include <algorithm>
#include <array>

#include "scenes/text_pages/particles.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "vga/palette.h"
#include "vga/registers.h"

namespace {

constexpr std::uint32_t kLandedBytes = 1800;
constexpr std::uint32_t kTargetBytesPerTextByte = kTargetsPerByte * 4;  // 512
constexpr int kWhiteFirst = 4;   // colours 4..15: particles and text
constexpr int kWhiteCount = 12;
constexpr int kStillFrames = 70;
constexpr std::uint8_t kParticlePlane = 0x04;
constexpr std::uint8_t kTextPlane = 0x08;
constexpr std::array<std::uint8_t, 6> PageColours = {17, 0, 20, 11, 0, 14};
constexpr std::array<std::uint8_t, 6> RingFadeColours = {17, 0, 20, 11, 0, 14};

// Runs `frames` frames of rings alone.
void rings_for(Show& show, std::uint32_t frames) {
  for (std::uint32_t i = 0; i < frames; ++i) {
    wait_retrace(show.machine);
    animate_rings(show);
    flip_pages(show);
  }
}

// Sets one pixel of the planes set/reset is programmed for: the bit mask
// picks the pixel and a read loads the latches, which keep the others.
void set_pixel(pc::Machine& m, std::uint32_t offset, std::uint16_t x) {
  set_bit_mask(m, static_cast<std::uint8_t>(0x80 >> (x & 7)));
  m.video_write(offset, m.video_read(offset));
}

std::uint32_t pixel_offset(std::uint16_t x, std::uint16_t y) { return y * 40u + x / 8u; }

// The two colours that fade the rings into the background.
void fade_rings_out(Show& show) {
  pc::Machine& m = show.machine;
  TextPagesState& s = show.text_pages;
  std::copy(RingFadeColours.begin() + 3, RingFadeColours.end(), s.fade_buffer.begin());
  // 65 frames at weights 0..64, each uploading the colour mixed the frame before; the upload after
  // the loop shows the weight-64 colour.
  for (int k = 0; k <= 64; ++k) {
    wait_retrace(m);
    set_palette(m, 1, 1, s.fade_buffer.data());
    animate_rings(show);
    flip_pages(show);
    mix_palette_colour(s.fade_buffer.data(), RingFadeColours.data(), RingFadeColours.data() + 3, 1, k);
  }
  wait_retrace(m);
  set_palette(m, 1, 1, s.fade_buffer.data());
}

void particle_phase(Show& show) {
  pc::Machine& m = show.machine;
  TextPagesState& s = show.text_pages;
  for (;;) {
    while (in_vertical_retrace(m)) m.idle_until_event();
    start_particle_frame(show);
    move_particles(s);
    draw_particles(show);
    draw_landed(show);
    animate_rings(show);
    flip_pages(show);
    if (s.page_done) return;
    while (!in_vertical_retrace(m)) m.idle_until_event();
  }
}

}  // namespace

void flip_pages(Show& show) {
  TextPagesState& s = show.text_pages;
  set_start_address(show.machine, s.back_page);
  s.back_page ^= kPageBytes;
}

void text_intro(Show& show) {
  pc::Machine& m = show.machine;
  TextPagesState& s = show.text_pages;
  s.back_page = 0;
  // back_page is 0, so the page at 8000 is shown while page 0 is drawn.
  set_start_address(m, kPageBytes);
  std::array<std::uint8_t, 3 * kWhiteCount> white;
  white.fill(63);
  set_palette(m, kWhiteFirst, kWhiteCount, white.data());
  // With intro_step 4, k runs 0, 4, ..., 64, giving 17 frames; the weight is capped at 64 in case
  // a step lands on 65.
  for (std::uint32_t k = 0; k <= kIntroEnd; k += s.params.intro_step) {
    wait_retrace(m);
    // The upload lags the mix by one frame: the first frame has nothing to upload, and the last
    // mix is uploaded after the loop.
    if (k != 0) set_palette(m, 0, 2, s.fade_buffer.data());
    animate_rings(show);
    flip_pages(show);
    mix_palette(s.fade_buffer.data(), PageColours.data(), s.IntroStartColours.data(), 2,
                static_cast<int>(std::min<std::uint32_t>(k, 64)));
  }
  set_palette(m, 0, 2, s.fade_buffer.data());
  rings_for(show, s.params.intro_hold);
}

void start_particle_frame(Show& show) {
  static constexpr std::uint8_t kAnyByte[kPageBytes] = {};
  TextPagesState& s = show.text_pages;
  if (!count_finish_frames(s)) return;
  set_write_planes(show.machine, kParticlePlane, 0);
  set_bit_mask(show.machine, 0xFF);
  show.machine.video_write_block(s.back_page, kAnyByte, kPageBytes);
}

void draw_particles(Show& show) {
  pc::Machine& m = show.machine;
  const TextPagesState& s = show.text_pages;
  set_write_planes(m, kParticlePlane, kParticlePlane);
  for (const Particle& p : s.ParticleTable) {
    const auto x = static_cast<std::uint16_t>(p.cur_x), y = static_cast<std::uint16_t>(p.cur_y);
    // The unsigned cast turns negative coordinates into large ones, so this one check drops them
    // along with the park position (330, 641).
    if (y < 200 && x < 320) set_pixel(m, s.back_page + pixel_offset(x, y), x);
  }
}

void draw_landed(Show& show) {
  pc::Machine& m = show.machine;
  const TextPagesState& s = show.text_pages;
  set_write_planes(m, kTextPlane, kTextPlane);
  for (std::uint32_t i = 0; i < s.landed_count; ++i) {
    const Target t = s.LandedList[i];
    if (t.y >= 200 || t.x >= 320) continue;
    set_pixel(m, pixel_offset(t.x, t.y), t.x);
    // Plane 3 is never cleared during the page, so writing each landed pixel into both pages lets
    // the text build up whichever page is shown.
    set_pixel(m, pixel_offset(t.x, t.y) + kPageBytes, t.x);
  }
}

void show_text_page(Show& show) {
  TextPagesState& s = show.text_pages;
  s.page_done = false;
  // Aligned (3 bytes more asked for) so that the 16-bit pairs can be read
  // as such.
  s.TargetList =
      reinterpret_cast<Target*>(alloc_aligned_or_fatal(show, s.params.page_length * kTargetBytesPerTextByte + 3));
  s.LandedList = reinterpret_cast<Target*>(alloc_aligned_or_fatal(show, kLandedBytes + 3));
  s.landed_count = 0;
  s.target_index = 0;
  build_text_targets(s, show.common.GlyphBank);
  park_particles(s);
  text_intro(show);
  particle_phase(show);
  rings_for(show, s.params.page_hold);
  fade_rings_out(show);
  for (int i = 0; i < kStillFrames; ++i) wait_retrace(show.machine);
  break_up_page(show);
  black_palette(show.machine);
}
