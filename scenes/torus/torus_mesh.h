// The torus: a circular cross-section swept through 14 turns about the z
// axis, 252 corners and 252 four-cornered faces, and a normal per face.
#pragma once

#include <cstdint>

#include "scenes/torus/torus_state.h"

// The cross-section in the plane x = 0: a circle of radius 230 around
// (y, z) = (330, 0), 20 degrees apart.
extern const TorusPoint TorusProfile[kProfilePoints];
// (512 cos, 512 sin) of r / 14 of a turn, truncated.
extern const std::int16_t RingRotations[kTorusRings][2];
// k * k for k = 0..15: the digits' squares for integer_sqrt.
extern const std::uint8_t DigitSquares[16];

// Fills TorusVertices (vertex 18r + i is point i of ring r) and TorusFaces.
void build_torus(TorusState& torus);
// Fills FaceNormals from each face's first three corners.
void compute_face_normals(TorusState& torus);

struct Point32 {
  std::int32_t x, y, z;
};

// The normal of the plane through p0, p1, p2, 128 long up to truncation;
// (0, 0, 0) when the three lie on one line.
TorusPoint face_normal(Point32 p0, Point32 p1, Point32 p2);

// floor(sqrt(v)) for every 32-bit v, one base-16 digit per byte of v.
std::uint32_t integer_sqrt(std::uint32_t v);
