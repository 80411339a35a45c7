#include "render/polygon.h"

#include <cstdlib>
#include <utility>

namespace {

using Corners = std::array<PolygonVertex, polygon_vertex_count>;

int next_corner(int i) { return (i + 1) % polygon_vertex_count; }
int previous_corner(int i) { return (i + polygon_vertex_count - 1) % polygon_vertex_count; }

struct PolygonTop {
  int min_y, max_y;
  int top;  // the last corner, in index order, on the top row
};

PolygonTop find_polygon_top(const Corners& v) {
  PolygonTop t{v[0].y, v[0].y, 0};
  for (int i = 1; i < polygon_vertex_count; ++i) {
    if (v[i].y <= t.min_y) {
      t.min_y = v[i].y;
      t.top = i;
    } else if (v[i].y > t.max_y) {
      t.max_y = v[i].y;
    }
  }
  return t;
}

bool corners_inside(const RenderState& render) {
  for (const PolygonVertex& c : render.PolygonVertices)
    if (c.x < 0 || c.y < 0 || c.x > render.render_width || c.y > render.render_rows) return false;
  return true;
}

// Appends the rows of one edge, its end row excluded, to side `side` of
// EdgeTable from entry `position` on; returns the next free entry. x steps
// by a whole quotient plus one whenever the error term turns positive, which
// rounds towards larger x in both directions. Entries past `limit` are never
// read, so they are not written.
int walk_edge(RenderState& render, const PolygonVertex& from, const PolygonVertex& to, int side, bool skip_first_row,
              int position, int limit) {
  const int dy = to.y - from.y;
  if (dy <= 0) return position;
  const int c0 = from.colour & 0xFF, c1 = to.colour & 0xFF;
  const auto step = static_cast<std::int16_t>((c1 - c0) * 256 / dy);
  auto colour = static_cast<std::uint16_t>(c0 << 8);
  const int dx = to.x - from.x;
  const int direction = dx < 0 ? -1 : 1;
  const int whole = std::abs(dx) / dy, part = std::abs(dx) % dy;
  int error = dx < 0 ? 1 - dy : 0;
  int x = from.x;
  for (int k = 0; k < dy; ++k) {
    if (k > 0 || !skip_first_row) {
      if (position >= limit) return position;
      EdgeEntry& entry = render.EdgeTable[position++];
      entry.x[side] = static_cast<std::int16_t>(x);
      entry.colour[side] = static_cast<std::uint16_t>(colour >> 8);
      colour = static_cast<std::uint16_t>(colour + step);
    }
    x += direction * whole;
    error += part;
    if (error > 0) {
      x += direction;
      error -= dy;
    }
  }
  return position;
}

// One side of the polygon: edges from `start` in `direction` (+1 down the
// left side, -1 down the right) until a corner on the bottom row.
void walk_chain(RenderState& render, int start, int direction, int side, bool skip_first_row, int max_y, int limit) {
  const Corners& v = render.PolygonVertices;
  int position = 0;
  int i = start;
  do {
    const int next = direction > 0 ? next_corner(i) : previous_corner(i);
    position = walk_edge(render, v[i], v[next], side, skip_first_row, position, limit);
    skip_first_row = false;
    i = next;
  } while (v[i].y != max_y);
}

template <bool keep_brighter>
void fill_rows(RenderState& render, std::uint16_t first_row, std::uint16_t row_count) {
  std::uint8_t* row = render.render_target + std::size_t{first_row} * render.render_pitch;
  for (int j = 0; j < row_count; ++j, row += render.render_pitch) {
    const EdgeEntry& e = render.EdgeTable[j];
    const int w = e.x[1] - e.x[0];
    if (w <= 0) continue;
    const std::int32_t step = (e.colour[1] - e.colour[0]) * 256 / w;
    std::int32_t colour = e.colour[0] << 8;
    std::uint8_t* pixel = row + e.x[0];
    for (int i = 0; i < w; ++i, colour += step) {
      const auto value = static_cast<std::uint8_t>(colour >> 8);
      if (!keep_brighter || pixel[i] <= value) pixel[i] = value;
    }
  }
  render.EdgeTable.fill({});
}

}  // namespace

void fill_spans(RenderState& render, std::uint16_t first_row, std::uint16_t row_count) {
  fill_rows<false>(render, first_row, row_count);
}

void fill_spans_keep_brighter(RenderState& render, std::uint16_t first_row, std::uint16_t row_count) {
  fill_rows<true>(render, first_row, row_count);
}

void set_render_target(RenderState& render, std::uint8_t* buffer, std::uint16_t width, std::uint16_t rows) {
  render.render_target = buffer;
  render.render_pitch = width;
  render.render_width = width;
  render.render_rows = rows;
}

void draw_polygon(RenderState& render) {
  const Corners& v = render.PolygonVertices;
  const PolygonTop t = find_polygon_top(v);
  if (t.min_y == t.max_y || !corners_inside(render)) return;

  // The top run: the corners sharing the top row, left end first.
  int left_start = t.top, right_start = t.top;
  while (v[previous_corner(left_start)].y == t.min_y) left_start = previous_corner(left_start);
  while (v[next_corner(right_start)].y == t.min_y) right_start = next_corner(right_start);
  const int flat_top = left_start != right_start ? 1 : 0;
  if (flat_top == 1 && v[left_start].x > v[right_start].x) std::swap(left_start, right_start);

  // A pointed top leaves out its own row; the bottom row is never drawn.
  const int row_count = t.max_y - t.min_y - 1 + flat_top;
  if (row_count <= 0 || row_count > kEdgeTableRows) return;
  const int first_row = t.min_y + 1 - flat_top;

  walk_chain(render, left_start, +1, 0, flat_top == 0, t.max_y, row_count);
  walk_chain(render, right_start, -1, 1, flat_top == 0, t.max_y, row_count);
  render.span_filler(render, static_cast<std::uint16_t>(first_row), static_cast<std::uint16_t>(row_count));
}
