/*
 * Copies the finished text out of plane 3 into a one-bit buffer. For 71 frames it then tears the
 * buffer apart with break_up_step and writes it back into planes 2 and 3 of page 0, while colours
 * 0..7 fade to black.
 */
#include <algorithm>
#include <cstdint>

#include "scenes/text_pages/break_up.h"
#include "scenes/text_pages/text_page.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

namespace {

constexpr std::uint8_t kReadMapSelect = 0x04;  // graphics controller register
constexpr std::uint8_t kTextPlane = 3;
constexpr std::uint8_t kBreakUpPlanes = 0x0C;  // planes 2 and 3
constexpr std::uint16_t kLastClock = 140;      // 71 frames, 2 apart
constexpr std::uint16_t kLastMix = 64;

// The buffer starts 84 bytes into its block, rounded down to a multiple of
// 4, so the row the downward moves write after row 199 lies in the block.
std::uint8_t* take_buffer(Show& show) {
  std::uint8_t* block = alloc_or_fatal(show, kBreakUpBlockBytes);
  // Example: a block at an address that is 2 mod 4 gives lead 2 and a buffer at block + 82, so the
  // 8,040 bytes needed end by byte 8,124 of 8,160.
  const auto lead = reinterpret_cast<std::uintptr_t>(block + kBreakUpLead) & 3;
  return block + kBreakUpLead - lead;
}

}  // namespace

void show_break_up(pc::Machine& m, const std::uint8_t* buffer) {
  set_map_mask(m, kBreakUpPlanes);
  m.video_write_block(0, buffer, kBreakUpBytes);
}

void break_up_page(Show& show) {
  pc::Machine& m = show.machine;
  BreakUpState& s = show.text_pages.break_up;
  s.break_up_clock = 0;
  set_write_planes(m, 0, 0);
  set_start_address(m, 0);
  set_bit_mask(m, 0xFF);
  s.BreakUpBuffer = take_buffer(show);
  // Reads now come from plane 3, where draw_landed wrote the text.
  write_indexed(m, vga_port::kGraphicsIndex, vga_port::kGraphicsData, kReadMapSelect, kTextPlane);
  for (std::uint32_t i = 0; i < kBreakUpBytes; ++i) s.BreakUpBuffer[i] = m.video_read(i);
  read_palette(m, s.BreakUpPalette.data(), 16);
  std::copy(s.BreakUpPalette.begin() + 24, s.BreakUpPalette.end(), s.BreakUpTarget.begin() + 24);
  while (s.break_up_clock <= kLastClock) {
    wait_retrace(m);
    // Skipped at clock 0 because BreakUpWork holds no mix yet; each later frame uploads the mix
    // made on the frame before.
    if (s.break_up_clock != 0) set_palette(m, 0, 16, s.BreakUpWork.data());
    if (s.break_up_clock <= kLastMix) mix_break_up_palette(s);
    break_up_step(s.BreakUpBuffer);
    show_break_up(m, s.BreakUpBuffer);
    s.break_up_clock += 2;
  }
}
