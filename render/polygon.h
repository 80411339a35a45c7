// The four-cornered Gouraud filler the cube and torus scenes share: each
// corner carries a palette index, interpolated in 8.8 fixed point down the
// edges and across each row of an 8-bit off-screen buffer.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int polygon_vertex_count = 4;
// Rows one polygon may span: one EdgeTable entry per row.
inline constexpr int kEdgeTableRows = 300;

struct PolygonVertex {
  std::int16_t x;       // column in the buffer
  std::int16_t y;       // row in the buffer
  std::int16_t colour;  // palette index in the low byte
};

// One row of the polygon being drawn; index 0 is the left end, 1 the right.
struct EdgeEntry {
  std::int16_t x[2];
  std::uint16_t colour[2];  // palette index in the low byte
};

struct RenderState;

// Draws rows first_row .. first_row + row_count - 1 from EdgeTable, then
// clears all of EdgeTable.
using SpanFiller = void (*)(RenderState& render, std::uint16_t first_row, std::uint16_t row_count);

// Stores every pixel of each row.
void fill_spans(RenderState& render, std::uint16_t first_row, std::uint16_t row_count);
// Stores a pixel only where the buffer's byte is not greater than the new
// one: a depth test for colours that grow towards the viewer.
void fill_spans_keep_brighter(RenderState& render, std::uint16_t first_row, std::uint16_t row_count);

struct RenderState {
  // The polygon to draw, listed counter-clockwise as seen on the screen.
  std::array<PolygonVertex, polygon_vertex_count> PolygonVertices{};
  // The buffer's top-left byte and the bytes from one row to the next.
  std::uint8_t* render_target = nullptr;
  std::uint32_t render_pitch = 0;
  // The buffer's size in pixels: a polygon with a corner outside
  // 0..render_width, 0..render_rows is refused, so nothing lands outside.
  std::uint16_t render_width = 0;
  std::uint16_t render_rows = 0;
  SpanFiller span_filler = fill_spans;
  // All zero whenever no polygon is being drawn.
  std::array<EdgeEntry, kEdgeTableRows> EdgeTable{};
};

// Points the filler at a buffer of width x rows bytes, `width` bytes per row.
void set_render_target(RenderState& render, std::uint8_t* buffer, std::uint16_t width, std::uint16_t rows);

// Fills PolygonVertices into render_target with span_filler. Draws nothing
// when the corners share one row, when they are listed clockwise, when a
// corner lies outside the buffer or when the polygon spans more than
// kEdgeTableRows rows. EdgeTable is all zero afterwards.
void draw_polygon(RenderState& render);
