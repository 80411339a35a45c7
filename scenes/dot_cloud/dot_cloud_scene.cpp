/*
 * Runs the dot-cloud scene. Set-up zeroes every echo slot, sets the planar mode and builds the
 * cloud and its tables. Each pass cycles the palette and map mask through four entries, copies the
 * echo strips to the screen, turns the cloud and draws it into the current slot, then moves on to
 * the next slot. The scene ends once white_fade passes 8, and then both pages are cleared.
 */
#include "scenes/dot_cloud/dot_cloud_scene.h"

#include <algorithm>
#include <cstring>

#include "common/rotation.h"
#include "player/control.h"
#include "scenes/dot_cloud/dot_renderer.h"
#include "scenes/dot_cloud/echo_compositor.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/song_sync.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

namespace {

constexpr int kSettleFrames = 30;
constexpr std::uint32_t kClearedBytes = 16000;  // both display pages
constexpr std::uint8_t kAllPlanes = 0x0F;

// Map mask 0x0F and zeros through both pages: a white, empty screen.
void clear_pages(pc::Machine& m) {
  // Static, so the 16,000 zero bytes are not rebuilt on each call.
  static constexpr std::uint8_t kZeros[kClearedBytes] = {};
  set_map_mask(m, kAllPlanes);
  m.video_write_block(0, kZeros, kClearedBytes);
}

}  // namespace

void set_up_dot_cloud(Show& show) {
  pc::Machine& m = show.machine;
  DotCloudState& s = show.dot_cloud;
  for (std::uint8_t*& slot : s.EchoRing) {
    slot = alloc_aligned_or_fatal(show, kEchoBitmapRequest);
    std::memset(slot, 0, kBitmapBytes);
  }
  s.echo_index = 0;
  // The first pass draws into slot 0.
  s.echo_current = s.EchoRing[0];
  set_video_mode(m, kPlanarMode);
  reset_attribute_palette(m);
  for (int i = 0; i < kSettleFrames; ++i) wait_retrace(m);
  make_dot_cloud(s);
  build_plot_tables(s);
  s.ShadeWork = BaseShades;
  set_colour(m, kBorderColour, 0, 0, 0);
  set_overscan(m, kBorderColour);
  show.shell.frame_count = 0;
  show.shell.scene_clock = 0;
  show.common.RotationAngles = {0, 0, 0};
}

void load_plane_palette(pc::Machine& m, const DotCloudState& s, int entry) {
  const std::array<std::uint8_t, 48> colours = plane_palette(s, entry);
  set_palette(m, 0, 16, colours.data());
}

void compose_echo(pc::Machine& m, DotCloudState& s) {
  for (int k = 0; k < kStrips; ++k) m.video_write_block(k * kStripBytes, echo_strip_source(s, k), kStripBytes);
  std::memset(s.echo_current, 0, kBitmapBytes);
}

bool dot_cloud_pass(Show& show) {
  pc::Machine& m = show.machine;
  DotCloudState& s = show.dot_cloud;
  load_plane_palette(m, s, s.plane_entry);
  // The palette uses the entry in force before this step and the map mask uses the next one.
  s.plane_entry = static_cast<std::uint8_t>((s.plane_entry + 1) & 3);
  set_map_mask(m, PlaneCycle[s.plane_entry].map_mask);
  // Advanced before the strips are copied; echo_current picks up the new slot only after the draw,
  // so the next pass draws there.
  s.echo_index = static_cast<std::uint16_t>((s.echo_index + 1) % kEchoSlots);
  compose_echo(m, s);
  spin_angles(s, show.common.RotationAngles);
  build_rotation_matrix(show.common.RotationAngles, show.common.RotationMatrix);
  draw_dot_cloud(s, show.common.RotationMatrix, s.echo_current);
  s.echo_current = s.EchoRing[s.echo_index];
  // Each time scene_clock passes kSpinRampTicks the spin is ramped and the clock starts again from
  // 0.
  if (show.shell.scene_clock > kSpinRampTicks) {
    spin_ramp(s);
    show.shell.scene_clock = 0;
  }
  // Tested before fading, so the scene ends on the pass after white_fade first exceeds 8.
  if (s.white_fade > 8) return false;
  // Fading needs both kFadeTicks frames and the song to have passed kFadeSongPosition.
  if (show.shell.frame_count >= kFadeTicks && song_released(show, kFadeSongPosition)) fade_shades(s);
  pack_shades(s);
  return true;
}

void dot_cloud_scene(Show& show) {
  set_up_dot_cloud(show);
  do {
    wait_retrace(show.machine);
  } while (dot_cloud_pass(show));
  clear_pages(show.machine);
}
