/*
 * Prepares the ring images and moves the discs. prepare_ring_images scales the 112 x 112 bitmap to
 * 40 sizes in RingPlane and stores each size at eight bit offsets. project_rings turns the five
 * pentagon points and puts them in perspective. xor_rings then picks, for each disc, the image for
 * its depth and x bit offset and exclusive-ors it into RingPlane.
 */
#include "scenes/text_pages/ring_discs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kScaleStep = 8;
constexpr std::int16_t kEyeDistance = 790;
constexpr std::int32_t kFocal = 610;
constexpr std::int32_t kAspect = 470;  // /512: the pixels are taller than wide
constexpr std::int16_t kLeft = 122;
constexpr std::int16_t kTop = 58;
constexpr std::int16_t kDepthBias = 83;
constexpr std::uint16_t kSpinFrames = 420;
constexpr std::uint16_t kTumbleFrames = 630;
constexpr int kPitch = 40;

std::int16_t rotate(const RingPoint& p, const std::int32_t* row) {
  // Matrix entries are fixed point with 512 as 1.0, and each product is shifted on its own.
  return static_cast<std::int16_t>(((p.x * row[0]) >> 9) + ((p.y * row[1]) >> 9) + ((p.z * row[2]) >> 9));
}

// Every 14-byte row shifted right by `s` bits as one 112-bit string; the
// bits shifted out at the right end are lost.
void shift_rows(const std::uint8_t* in, std::uint8_t* out, int s) {
  for (int r = 0; r < kRingBitmapSize; ++r) {
    const std::uint8_t* src = in + r * kRingImageRowBytes;
    std::uint8_t* dst = out + r * kRingImageRowBytes;
    dst[0] = static_cast<std::uint8_t>(src[0] >> s);
    for (int k = 1; k < kRingImageRowBytes; ++k)
      dst[k] = static_cast<std::uint8_t>((src[k] >> s) | (src[k - 1] << (8 - s)));
  }
}

}  // namespace

void scale_ring_bitmap(const std::uint8_t* ring_bitmap, std::uint16_t scale, std::uint8_t* plane) {
  std::memset(plane, 0, kRingPlaneShown);
  for (int r = 0; r < kRingBitmapSize; ++r) {
    // A scale above 1.0 shrinks the disc towards the top-left: at scale 320 row r shows source row
    // 1.25r, so rows from 90 on are skipped and stay clear.
    const int sr = (r * scale) >> 8;
    if (sr >= kRingBitmapSize) continue;
    for (int u = 0; u < kRingBitmapSize; ++u) {
      // Column u shows source column u + 1, even at scale 1.0.
      const int su = ((u + 1) * scale) >> 8;
      if (su < kRingBitmapSize && ring_bitmap[sr * kRingBitmapSize + su] != 0)
        plane[r * kRingImageRowBytes + u / 8] |= static_cast<std::uint8_t>(0x80 >> (u & 7));
    }
  }
}

void prepare_ring_images(RingDiscState& state, const std::uint8_t* ring_bitmap) {
  for (std::uint8_t* image : state.RingImages) std::memset(image, 0, kRingImageBytes);
  for (int a = 0; a < kRingSizes; ++a) {
    state.ring_scale = static_cast<std::uint16_t>(256 + kScaleStep * a);
    scale_ring_bitmap(ring_bitmap, state.ring_scale, state.RingPlane);
    for (int s = 0; s < kRingShifts; ++s) shift_rows(state.RingPlane, state.RingImages[kRingShifts * a + s], s);
  }
}

void project_rings(RingDiscState& state, const std::int32_t (&matrix)[9]) {
  for (int i = 0; i < kRingCount; ++i) {
    const RingPoint& p = RingPoints[i];
    const std::int16_t x = rotate(p, matrix);
    const std::int16_t y = rotate(p, matrix + 3);
    const std::int16_t z = rotate(p, matrix + 6);
    // Example: point (0, 80, 0) under a matrix with 512 on the diagonal stays (0, 80, 0); d = 790,
    // x = 122, and y = ((80 * 610 / 790 = 61) * 470 >> 9 = 55) + 58 = 113.
    const std::int32_t d = static_cast<std::int16_t>(z + kEyeDistance);
    ProjectedRing& out = state.ProjectedRings[i];
    out.x = static_cast<std::int16_t>((x * kFocal) / d + kLeft);
    out.y = static_cast<std::int16_t>(((((y * kFocal) / d) * kAspect) >> 9) + kTop);
    out.z = z;
  }
}

void advance_ring_motion(RingDiscState& state, Angles& angles) {
  ++state.ring_clock;
  angles.a1 = static_cast<std::uint16_t>(angles.a1 + 4);
  angles.a3 = static_cast<std::uint16_t>(angles.a3 + 1);
  if (state.ring_clock < kSpinFrames) return;
  angles.a2 = static_cast<std::uint16_t>((angles.a2 + 2) & 511);
  // Steps of 2 cannot jump over the 0..4 window, so a2 always lands in it once per turn; resetting
  // the clock brings back the spin-only phase.
  if (state.ring_clock >= kTumbleFrames && angles.a2 <= 4) state.ring_clock = 0;
}

void xor_ring_image(std::uint8_t* plane, int rows, const std::uint8_t* image, int row, int column) {
  const int first = std::max(0, -row);
  // Image rows above the plane's top or past its last row are left out.
  const int end = std::min(kRingBitmapSize, rows - row);
  for (int r = first; r < end; ++r) {
    std::uint8_t* dst = plane + (row + r) * kPitch + column;
    const std::uint8_t* src = image + r * kRingImageRowBytes;
    for (int k = 0; k < kRingImageRowBytes; ++k) dst[k] ^= src[k];
  }
}

void xor_rings(RingDiscState& state) {
  for (const ProjectedRing& p : state.ProjectedRings) {
    // A z of -80..80 gives sizes 0..20, so nearer discs (smaller z) get the lower scales and look
    // larger.
    const int size = (p.z + kDepthBias) >> 3;
    const std::uint8_t* image = state.RingImages[size * kRingShifts + (p.x & 7)];
    xor_ring_image(state.RingPlane, kRingPlaneRows, image, p.y, p.x / 8);
  }
}
