/*
 * Draws a cube whose face colours follow depth, and supports the scene's picture handling: the
 * block picture is expanded to the screen, a window is copied into a delay buffer, and a
 * band-by-band reveal is counted. project_cube fills ProjectedCube from the angles, and draw_cube
 * must follow it because it reads ProjectedCube.
 */
#include "scenes/twin_cubes/cubes.h"

#include <cstring>

#include "block_picture/block_picture.h"
#include "common/rotation.h"

// A cube centred on the origin, 220 on each side.
const CubeVertex CubeVertices[kCubeCorners] = {
    {-110, 110, -110}, {110, 110, -110}, {110, -110, -110}, {-110, -110, -110},
    {-110, -110, 110}, {110, -110, 110}, {110, 110, 110},   {-110, 110, 110},
};

const std::uint16_t CubeFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 5, 4},
                                       {7, 6, 1, 0}, {7, 0, 3, 4}, {1, 6, 5, 2}};

namespace {

constexpr int kBlock = 8;
constexpr int kScreenWidth = kBlock * kBlockColumns;
constexpr int kBandRows = 10;

// One row of the matrix applied to a corner, each product shifted on its own.
std::int16_t turn(const std::int32_t* row, const CubeVertex& v) {
  return static_cast<std::int16_t>(((v.x * row[0]) >> 9) + ((v.y * row[1]) >> 9) + ((v.z * row[2]) >> 9));
}

}  // namespace

void project_cube(TwinCubeState& cubes, const Angles& angles) {
  std::int32_t m[9];
  build_rotation_matrix(angles, m);
  for (int i = 0; i < kCubeCorners; ++i) {
    const std::int16_t x = turn(m, CubeVertices[i]), y = turn(m + 3, CubeVertices[i]), z = turn(m + 6, CubeVertices[i]);
    // Perspective with factor 350 and the cube pushed 790 back. A corner at x = 110, z = 0 with
    // offset 0 gives 110 * 350 / 790 = 48, then 136 once the centre 88 is added.
    const std::int32_t d = static_cast<std::int16_t>(z + cubes.cube_depth_offset) + 790;
    const auto q = static_cast<std::int16_t>(y * 350 / d);
    // 470 / 512 corrects the aspect of the screen's pixels.
    cubes.ProjectedCube[i] = {static_cast<std::int16_t>(x * 350 / d + 88), static_cast<std::int16_t>(((q * 470) >> 9) + 96),
                              z};
  }
}

void draw_cube(const TwinCubeState& cubes, RenderState& render) {
  for (const auto& face : CubeFaces) {
    for (int k = 0; k < 4; ++k) {
      const CubeCorner& c = cubes.ProjectedCube[face[k]];
      // Colour is 106 - (z + 200) / 4: z = -200 gives 106 and z = 200 gives 6.
      render.PolygonVertices[k] = {c.x, c.y, static_cast<std::int16_t>(106 - (static_cast<std::int16_t>(c.z + 200) >> 2))};
    }
    const PolygonVertex* v = render.PolygonVertices.data();
    const std::int32_t o = (v[1].y - v[0].y) * (v[2].x - v[0].x) - (v[1].x - v[0].x) * (v[2].y - v[0].y);
    // Faces with an orientation of zero or more are filled, so edge-on faces are drawn too.
    if (o >= 0) draw_polygon(render);
  }
}

void expand_block_picture(const std::uint8_t* picture, std::uint8_t* screen) {
  for (int y = 0; y < kBlock * kBlockRows; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      screen[y * kScreenWidth + x] = picture[(y / kBlock) * kBlockColumns + x / kBlock];
}

void refill_delay_buffer(const std::uint8_t* screen, std::uint8_t* buffer) {
  for (int v = 0; v < kDelayRows; ++v)
    std::memcpy(buffer + v * kDelayWidth, screen + (v + kDelayTop) * kScreenWidth + kDelayLeft, kDelayWidth);
}

void reset_reveal_counters(std::int16_t* counters) {
  // Band j needs 2j + 3 steps to reach 1, so each band starts uncovering two frames after the band
  // above it.
  for (int j = 0; j < kRevealBands; ++j) counters[j] = static_cast<std::int16_t>(-(2 * j + 2));
}

int reveal_step(std::int16_t* counters, std::uint16_t* rows) {
  int count = 0;
  for (int j = 0; j < kRevealBands; ++j) {
    const int n = counters[j];
    // Counter values 1..10 map to the band's rows 10j..10j + 9, top first: band 2 starts at -6 and
    // uncovers row 20 on its seventh step.
    if (n >= 1 && n <= kBandRows) rows[count++] = static_cast<std::uint16_t>(kBandRows * j + n - 1);
    counters[j] = static_cast<std::int16_t>(n + 1);
  }
  return count;
}
