// Five discs of concentric rings at the corners of a turning pentagon,
// their size following their depth, exclusive-ored into one bit plane so
// that overlapping discs cancel. Every size and sub-byte offset is prepared
// once at start-up.
#pragma once

#include <array>
#include <cstdint>

#include "common/rotation.h"
#include "scenes/text_pages/text_pages_state.h"

inline constexpr int kRingBitmapSize = 112;
inline constexpr int kRingImageRowBytes = 14;
inline constexpr std::uint32_t kRingImageBytes = kRingBitmapSize * kRingImageRowBytes;  // 1568
inline constexpr std::uint32_t kRingPlaneBytes = 8200;
inline constexpr std::uint32_t kRingPlaneShown = 8000;
inline constexpr int kRingPlaneRows = kRingPlaneBytes / 40;  // 205

struct RingPoint {
  std::int16_t x, y, z;
};

// A pentagon of radius 80 in the y-z plane.
inline constexpr std::array<RingPoint, kRingCount> RingPoints = {
    {{0, 80, 0}, {0, 25, 76}, {0, -65, 47}, {0, -65, -47}, {0, 25, -76}}};

// `ring_bitmap` (112 x 112 bytes, non-zero = ink) reduced by `scale` (8.8,
// at least 1.0) into the first 1568 bytes of `plane` as 112 rows of 14
// bytes, after clearing the plane's first 8000 bytes.
void scale_ring_bitmap(const std::uint8_t* ring_bitmap, std::uint16_t scale, std::uint8_t* plane);
// The 320 images from `ring_bitmap` into the blocks of RingImages (each
// cleared first), with RingPlane as scratch: image 8a + s is the bitmap at
// scale 256 + 8a shifted right by s pixels.
void prepare_ring_images(RingDiscState& rings, const std::uint8_t* ring_bitmap);
// The five points turned by `matrix` and put in perspective.
void project_rings(RingDiscState& rings, const std::int32_t (&matrix)[9]);
// Advances ring_clock and the angles: spin for 420 frames, then tumble
// until, after at least 630, angle 2 is back within 0..4.
void advance_ring_motion(RingDiscState& rings, Angles& angles);
// Exclusive-ors one 112 x 14-byte image into a plane of 40-byte rows with
// `rows` rows, at column byte `column` of row `row`; image rows that would
// fall past the plane's end are left out (they carry no ink).
void xor_ring_image(std::uint8_t* plane, int rows, const std::uint8_t* image, int row, int column);
// The five projected discs into RingPlane, in order.
void xor_rings(RingDiscState& rings);
