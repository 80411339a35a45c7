/*
 * Runs the twin-cube scene. Set-up switches to mode 0x13 and loads the cube and picture palettes.
 * It expands the block picture into VirtualScreen, uncovers it on screen band by band, and fills a
 * ring of 32 window-sized buffers from the picture. Each pass advances the ring index, shows 26
 * strips taken from successive ring buffers, refills the current buffer from the picture, draws
 * both cubes into the buffer refilled a pass earlier, and points the renderer at the current
 * buffer. The scene waits for the song's start position, then runs passes until it is over.
 */
#include "scenes/twin_cubes/twin_cubes_scene.h"

#include <new>

#include "block_picture/block_picture.h"
#include "player/control.h"
#include "scenes/twin_cubes/cubes.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/song_sync.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

using namespace vga_port;

namespace {

// Row stride for video memory offsets: the offset is row * 320 + column.
constexpr int kScreenWidth = 320;
constexpr int kPictureColours = 16;
constexpr int kModeSettleFrames = 20;
// Two bytes per 16-bit counter: 20 bands give 40 bytes.
constexpr std::uint32_t kRevealCounterBytes = 2 * kRevealBands;
constexpr int kFirstStripRow = 18;  // ring buffer rows 0..17 and 174..191 never show

// Writes the same colour to `count` consecutive DAC entries from wherever the write index stands;
// the index moves on one entry per three data writes.
void write_colours(pc::Machine& m, int count, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  for (int i = 0; i < count; ++i) {
    m.out_byte(kDacData, red);
    m.out_byte(kDacData, green);
    m.out_byte(kDacData, blue);
  }
}

// For example, row 10 at column 72 starts at offset 3272.
void copy_to_screen(pc::Machine& m, int row, int column, const std::uint8_t* source, int bytes) {
  m.video_write_block(static_cast<std::uint32_t>(row * kScreenWidth + column), source, static_cast<std::size_t>(bytes));
}

// The casts wrap each angle at 16 bits, so a step of -1 from 0 gives 65535.
void step_angles(Angles& a, int d1, int d2, int d3) {
  a = {static_cast<std::uint16_t>(a.a1 + d1), static_cast<std::uint16_t>(a.a2 + d2), static_cast<std::uint16_t>(a.a3 + d3)};
}

}  // namespace

void load_cube_palette(pc::Machine& m) {
  // Entries 16..45 all get (0, 0, 15); the ramp then follows at 46 because the write index has
  // moved on.
  m.out_byte(kDacWriteIndex, 16);
  write_colours(m, 30, 0, 0, 15);
  // Each colour's red is the previous colour's blue / 4, so the blue fades
  // out of the red a step later.
  int previous_blue = 15;
  for (int i = 0; i < 64; ++i) {
    // Blue falls from 15 at i = 0 to 0 at i = 63 while green climbs from 0 to 63.
    const int blue = (63 - i) >> 2;
    write_colours(m, 1, static_cast<std::uint8_t>(previous_blue >> 2), static_cast<std::uint8_t>(i),
                  static_cast<std::uint8_t>(blue));
    previous_blue = blue;
  }
  // Entries 230..254.
  m.out_byte(kDacWriteIndex, 230);
  write_colours(m, 25, 12, 50, 3);
}

void reveal_picture(Show& show) {
  pc::Machine& m = show.machine;
  // reveal_step writes up to kRevealBands rows here and returns how many it wrote.
  std::uint16_t rows[kRevealBands];
  for (int t = 0; t < kRevealFrames; ++t) {
    wait_retrace(m);
    const int count = reveal_step(show.twin_cubes.reveal_counters, rows);
    for (int i = 0; i < count; ++i)
      copy_to_screen(m, rows[i], 0, show.shell.VirtualScreen + rows[i] * kScreenWidth, kScreenWidth);
  }
}

void show_delay_strips(Show& show) {
  const TwinCubeState& s = show.twin_cubes;
  for (int k = 0; k < kDelayStrips; ++k) {
    // The ring index advances each pass, so the same buffer moves one strip down per frame.
    const std::uint8_t* buffer = s.DelayRing[(s.delay_index + k) % kDelayBuffers];
    for (int r = 0; r < kStripRows; ++r) {
      // Strip k covers buffer rows 18 + 6k .. 23 + 6k: k = 0 gives 18..23 and k = 25 gives
      // 168..173. Each row is copied to screen row v + 4 at column 72.
      const int v = kStripRows * k + kFirstStripRow + r;
      copy_to_screen(show.machine, v + kDelayTop, kDelayLeft, buffer + v * kDelayWidth, kDelayWidth);
    }
  }
}

void twin_cube_set_up(Show& show) {
  pc::Machine& m = show.machine;
  TwinCubeState& s = show.twin_cubes;
  // 40 bytes plus the 3 that alignment may cost, then an array of 20 counters is placed on the
  // aligned start. It comes from the pools, so play_scene's next release to the mark frees it.
  s.reveal_counters = ::new (alloc_aligned_or_fatal(show, kRevealCounterBytes + 3)) std::int16_t[kRevealBands];
  reset_reveal_counters(s.reveal_counters);
  set_video_mode(m, kChunkyMode);
  // Twenty retraces pass before the palette is loaded.
  for (int i = 0; i < kModeSettleFrames; ++i) wait_retrace(m);
  load_cube_palette(m);
  // The picture uses DAC 0..15, below the cube colours starting at 16.
  set_palette(m, 0, kPictureColours, BlockPalette);
  // The first cube's angles are shared state and restart at zero; the second cube's start from
  // TwinCubeState.
  show.common.RotationAngles = {0, 0, 0};
  expand_block_picture(BlockPicture, show.shell.VirtualScreen);
  reveal_picture(show);
  // The pools' current pointers move to a multiple of 4 before the ring's 32 allocations.
  align_pools(show);
  for (std::uint8_t*& buffer : s.DelayRing) {
    buffer = alloc_or_fatal(show, kDelayBufferBytes);
    refill_delay_buffer(show.shell.VirtualScreen, buffer);
  }
  s.delay_index = 0;
  // The first pass draws into buffer 0.
  set_render_target(show.render, s.DelayRing[0], kDelayWidth, kDelayRows);
  show.render.span_filler = fill_spans_keep_brighter;
}

bool twin_cube_pass(Show& show) {
  TwinCubeState& s = show.twin_cubes;
  Angles& angles = show.common.RotationAngles;
  wait_retrace(show.machine);
  s.cube_depth_offset = 170;
  // Wraps at 32: 31 goes back to 0.
  s.delay_index = (s.delay_index + 1) % kDelayBuffers;
  show_delay_strips(show);
  // Refilling overwrites whatever cubes this buffer held from 32 passes earlier.
  refill_delay_buffer(show.shell.VirtualScreen, s.DelayRing[s.delay_index]);
  // Drawn into the buffer refilled one frame earlier: the cubes of frame n
  // show in strip k in frame n + 31 - k.
  if (s.vanish_count == 0) {
    // Both cubes share ProjectedCube, so each must be drawn right after its own projection.
    project_cube(s, angles);
    draw_cube(s, show.render);
    project_cube(s, s.SecondCubeAngles);
    draw_cube(s, show.render);
  }
  // The next pass draws into the buffer just refilled.
  show.render.render_target = s.DelayRing[s.delay_index];
  step_angles(angles, 2, 3, 1);
  step_angles(s.SecondCubeAngles, 3, 1, -1);
  // frame_count is reset once the song releases the scene and is advanced by IRQ0, so the cubes
  // are drawn for 700 ticks.
  if (show.shell.frame_count < kCubeTicks) return false;
  // From here on no cubes are drawn. After 32 vanish frames every ring buffer has been refilled
  // once without cubes.
  ++s.vanish_count;
  return s.vanish_count >= kVanishFrames && song_released(show, kCubeSongEnd);
}

void twin_cube_scene(Show& show) {
  twin_cube_set_up(show);
  while (!song_released(show, kCubeSongStart)) show.machine.idle_until_event();
  // Counts kCubeTicks from the song's release, not from set-up.
  show.shell.frame_count = 0;
  while (!twin_cube_pass(show)) {
  }
}
