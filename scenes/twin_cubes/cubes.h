// Two cubes of one size and centre, projected and filled with colours that
// grow towards the viewer; and the copies between the picture, the ring of
// earlier frames and the reveal.
#pragma once

#include <cstdint>

#include "render/polygon.h"
#include "scenes/twin_cubes/twin_cubes_state.h"

struct CubeVertex {
  std::int16_t x, y, z;
};

extern const CubeVertex CubeVertices[kCubeCorners];
// Corner indices of the six faces in drawing order, counter-clockwise on the
// screen when the face is turned towards the viewer.
extern const std::uint16_t CubeFaces[6][4];

// ProjectedCube from CubeVertices turned by `angles` and pushed back by
// cube_depth_offset.
void project_cube(TwinCubeState& cubes, const Angles& angles);
// Fills the faces of ProjectedCube that are turned towards the viewer.
void draw_cube(const TwinCubeState& cubes, RenderState& render);

// Each byte of the 40 x 25 picture becomes an 8 x 8 block of the 320 x 200
// screen.
void expand_block_picture(const std::uint8_t* picture, std::uint8_t* screen);
// The screen's window x 72..247, y 4..195 into a ring buffer.
void refill_delay_buffer(const std::uint8_t* screen, std::uint8_t* buffer);

// The reveal's counters as the scene starts: band j at -(2j + 2).
void reset_reveal_counters(std::int16_t* counters);
// One frame of the reveal: writes the rows to uncover (one per band whose
// counter is 1..10, top row first) to `rows` and returns how many; every
// counter then grows by one.
int reveal_step(std::int16_t* counters, std::uint16_t* rows);
