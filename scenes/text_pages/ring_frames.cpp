/*
 * Links the ring discs to the screen. The images are built once at start-up. Each frame,
 * animate_rings builds the matrix from the current angles, projects the discs, advances the angles
 * for the next frame and draws RingPlane into plane 0 of the back page.
 */
#include <cstring>

#include "scene_pictures/scene_pictures.h"
#include "scenes/text_pages/ring_discs.h"
#include "scenes/text_pages/text_page.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "vga/registers.h"

namespace {

constexpr std::uint8_t kRingPlaneMask = 0x01;

}  // namespace

void build_ring_images(Show& show) {
  RingDiscState& rings = show.text_pages.rings;
  rings.RingPlane = alloc_or_fatal(show, kRingPlaneBytes);
  for (std::uint8_t*& image : rings.RingImages) image = alloc_or_fatal(show, kRingImageBytes);
  prepare_ring_images(rings, RingBitmapImage + kRixPixels);
}

void draw_ring_plane(Show& show) {
  pc::Machine& m = show.machine;
  RingDiscState& rings = show.text_pages.rings;
  xor_rings(rings);
  set_write_planes(m, 0, 0);
  set_bit_mask(m, 0xFF);
  set_map_mask(m, kRingPlaneMask);
  m.video_write_block(show.text_pages.back_page, rings.RingPlane, kRingPlaneShown);
  // Cleared after the copy so the next frame's exclusive-ors start from an empty plane.
  std::memset(rings.RingPlane, 0, kRingPlaneShown);
}

void animate_rings(Show& show) {
  RingDiscState& rings = show.text_pages.rings;
  build_rotation_matrix(show.common.RotationAngles, show.common.RotationMatrix);
  project_rings(rings, show.common.RotationMatrix);
  advance_ring_motion(rings, show.common.RotationAngles);
  draw_ring_plane(show);
}
