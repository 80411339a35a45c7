/*
 * Draws one frame of the torus into the render target: the vertices are turned and moved, the
 * faces turned towards the viewer are kept, every face gets a shade from the light, and the kept
 * faces are sorted far to near, projected and filled. The stages pass their results through the
 * TorusState work arrays in this order: MovedVertices, VisibleFaces, SortNodes, ProjectedFaces.
 * place_torus_work_buffers must run before any frame, and draw_torus_frame calls the stages in the
 * order each one needs. advance_torus moves the angles and the position between frames.
 */
#include "scenes/torus/torus_frame.h"

#include <cstdlib>
#include <new>

#include "common/tables.h"

namespace {

// The table is read modulo 512 by masking, so any int works, negative ones too: -1 & 511 is 511.
// cosine reads a quarter turn (128 steps) ahead.
std::int32_t sine(int a) { return SineTable[a & 511]; }
std::int32_t cosine(int a) { return SineTable[(a + 128) & 511]; }

// Product of two values with 14 fractional bits.
std::int32_t mul14(std::int32_t a, std::int32_t b) {
  // Widening to 64 bits first keeps the product from overflowing before the shift: 16384 * 16384 =
  // 2^28, and shifting right by 14 gives 16384, so 1.0 * 1.0 = 1.0.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 14);
}

// Multiplies by light_scale / 16384, so a unit value of 16384 becomes 11520.
std::int32_t scaled(std::int32_t v) { return (v * light_scale) >> 14; }

// One row of the matrix applied to a point, each product shifted on its own.
std::int32_t turn(const std::int32_t* row, const TorusPoint& p) {
  // Each term is truncated before the sum, so results match the same per-term rounding used by
  // build_torus.
  return ((p.x * row[0]) >> 9) + ((p.y * row[1]) >> 9) + ((p.z * row[2]) >> 9);
}

std::int32_t light_term(std::int32_t light, std::int16_t normal) {
  // Both factors are narrowed to 16 bits before the product, and the shifted product is narrowed
  // to 16 bits again.
  return static_cast<std::int16_t>((static_cast<std::int16_t>(light) * normal) >> 14);
}

// `count` fresh records of T at `at`, moved up to T's alignment; `at`
// then points past them.
template <class T>
T* place_array(std::uint8_t*& at, int count) {
  // Rounds the cursor up to a multiple of the alignment: 0x1003 with alignment 4 gives (0x1003 +
  // 3) & ~3 = 0x1004.
  const auto address = (reinterpret_cast<std::uintptr_t>(at) + alignof(T) - 1) & ~std::uintptr_t{alignof(T) - 1};
  T* const first = reinterpret_cast<T*>(address);
  for (int i = 0; i < count; ++i) ::new (static_cast<void*>(first + i)) T{};
  // Moving the caller's cursor lets the next call on the same buffer start right after this array.
  at = reinterpret_cast<std::uint8_t*>(first + count);
  return first;
}

}  // namespace

// Both arrays in the first buffer lie back to back, because each place_array call advances the
// `first` cursor.
void place_torus_work_buffers(TorusState& torus, std::uint8_t* first, std::uint8_t* second, std::uint8_t* third) {
  torus.MovedVertices = place_array<TorusPoint>(first, kTorusVertexCount);
  torus.ProjectedFaces = place_array<ProjectedFace>(first, kTorusFaceCount);
  torus.VisibleFaces = place_array<VisibleFace>(second, kTorusFaceCount);
  torus.SortNodes = place_array<SortNode>(third, kTorusFaceCount);
}

// Composes three turns, a1 and a3 negated, using table values times 32 as 14-bit fractions for
// mul14. The shared term t feeds both x and y, and the result is scaled to 11520 long.
LightVector build_light_vector(const Angles& angles) {
  const std::int32_t p = 32 * sine(-angles.a1), q = 32 * cosine(-angles.a1);
  const std::int32_t u = 32 * sine(angles.a2), w = 32 * cosine(angles.a2);
  const std::int32_t g = 32 * sine(-angles.a3), h = 32 * cosine(-angles.a3);
  const std::int32_t t = mul14(q, u) - p;
  return {scaled(mul14(t, h) + mul14(g, w)), scaled(mul14(t, g) - mul14(h, w)),
          static_cast<std::int16_t>(scaled(mul14(p, u) + q))};
}

std::int16_t light_dot(const LightVector& light, const TorusPoint& normal) {
  const auto dot = static_cast<std::int16_t>(light_term(light.z, normal.z) + light_term(light.y, normal.y) +
                                             light_term(light.x, normal.x));
  // Wraps the 16-bit sum into -256..255: a dot of 300 gives ((300 + 256) & 511) - 256 = 44 - 256 =
  // -212.
  return static_cast<std::int16_t>(((dot + 256) & 511) - 256);
}

void rotate_torus(TorusState& torus, const std::int32_t* m) {
  const TorusPoint& at = torus.TorusPosition;
  for (int v = 0; v < kTorusVertexCount; ++v) {
    const TorusPoint& p = torus.TorusVertices[v];
    // Rows 0, 3 and 6 of the 3 x 3 matrix give x, y and z. TorusPosition is then added, and each
    // result is narrowed to 16 bits.
    torus.MovedVertices[v] = {static_cast<std::int16_t>(turn(m, p) + at.x),
                              static_cast<std::int16_t>(turn(m + 3, p) + at.y),
                              static_cast<std::int16_t>(turn(m + 6, p) + at.z)};
  }
}

void cull_and_shade_faces(TorusState& torus) {
  std::uint16_t kept = 0;
  for (int f = 0; f < kTorusFaceCount; ++f) {
    const TorusFace& face = torus.TorusFaces[f];
    // Each face is first copied into the slot at `kept`. Only a face that passes the test advances
    // `kept`, so a rejected face's copy is overwritten by the next face. The slot index never
    // exceeds the face count.
    VisibleFace& record = torus.VisibleFaces[kept];
    record.count = face.count;
    record.tag = static_cast<std::uint8_t>(f);
    for (int j = 0; j < kFaceCorners; ++j) record.corners[j] = torus.MovedVertices[face.corners[j]];
    const TorusPoint* c = record.corners;
    // The z part of the cross product of the rotated edges c0 to c2 and c0 to c1, using x and y
    // before perspective. A negative value means the face is kept.
    const std::int32_t o = (c[2].x - c[0].x) * (c[1].y - c[0].y) - (c[1].x - c[0].x) * (c[2].y - c[0].y);
    if (o < 0) ++kept;
    // Every face is shaded, not only the kept ones, because draw_sorted_faces averages the shades
    // of neighbours that may be hidden. With a dot of 0: (170 >> 2) + 16 = 42 + 16 = 58.
    torus.FaceShades[f] = static_cast<std::uint8_t>(((light_dot(torus.light, torus.FaceNormals[f]) + 170) >> 2) + 16);
  }
  torus.visible_face_count = kept;
  // Copies the shades into the second and third thirds, so that FaceShades[252 + f + d] wraps
  // without a modulo: for f = 5 and d = -18, index 239 holds face 239, which is 5 - 18 + 252.
  for (int f = 0; f < kTorusFaceCount; ++f)
    torus.FaceShades[kTorusFaceCount + f] = torus.FaceShades[2 * kTorusFaceCount + f] = torus.FaceShades[f];
}

// Insertion sort into a doubly linked list of 8-bit node numbers, with 0xFF meaning none. This
// holds any count up to 255, and at most 252 faces arrive. Each node is linked in as it is made,
// so the list stays ordered by descending key after every step.
std::uint8_t depth_sort_faces(SortNode* nodes, const VisibleFace* faces, std::uint16_t count) {
  if (count == 0) return kNoNode;
  std::uint8_t first = 0, last = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    const VisibleFace& face = faces[i];
    std::int32_t sx = 0, sy = 0;
    std::uint32_t sz = 0;
    for (int j = 0; j < face.count; ++j) {
      sx += face.corners[j].x;
      sy += face.corners[j].y;
      sz += static_cast<std::uint16_t>(face.corners[j].z);
    }
    // Every face that build_torus makes has a count of 4, so n is never zero here. The absolute
    // value is taken of the corner sums, not of each corner. Example: sz = 6800, sx = -400, sy =
    // 200 gives 1700 + ((100 + 50) >> 2) = 1737.
    const std::uint32_t n = face.count;
    // Mean depth plus a quarter of the mean corner's |x| + |y|: faces
    // towards the edge of the view count as farther.
    const auto key = static_cast<std::uint16_t>(
        sz / n + ((static_cast<std::uint32_t>(std::abs(sx)) / n + static_cast<std::uint32_t>(std::abs(sy)) / n) >> 2));
    SortNode& node = nodes[i];
    node = {key, &face, kNoNode, kNoNode};
    const auto self = static_cast<std::uint8_t>(i);
    // The first node alone is the whole list: first and last are already 0, and its links are both
    // kNoNode.
    if (i == 0) continue;
    std::uint8_t at = first;
    while (at != kNoNode && nodes[at].key > key) at = nodes[at].next;
    // No node is nearer than this one, so it is appended after the tail.
    if (at == kNoNode) {
      node.previous = last;
      nodes[last].next = self;
      last = self;
    } else {
      node.next = at;
      node.previous = nodes[at].previous;
      // When the insertion point is the head, the new node becomes the head. Otherwise the old
      // predecessor is relinked to it.
      if (at == first) {
        first = self;
      } else {
        nodes[nodes[at].previous].next = self;
      }
      nodes[at].previous = self;
    }
  }
  return first;
}

void project_sorted_faces(ProjectedFace* out, const SortNode* nodes, std::uint8_t first) {
  // Follows the list from `first` and writes one record per node into consecutive slots of `out`,
  // so the output order is the drawing order.
  for (std::uint8_t at = first; at != kNoNode; at = nodes[at].next, ++out) {
    const VisibleFace& face = *nodes[at].record;
    out->count = face.count;
    out->tag = face.tag;
    for (int j = 0; j < face.count; ++j) {
      const TorusPoint& c = face.corners[j];
      // Perspective with factor 260: x = 520 at z = 1040 gives 130. z must not be 0.
      out->corners[j] = {static_cast<std::int16_t>(c.x * 260 / c.z), static_cast<std::int16_t>(c.y * 260 / c.z)};
    }
  }
}

void draw_sorted_faces(RenderState& render, const TorusState& torus) {
  for (std::uint16_t i = 0; i < torus.visible_face_count; ++i) {
    const ProjectedFace& face = torus.ProjectedFaces[i];
    // Points into the middle copy of FaceShades at this face's number, so the negative and
    // positive neighbour offsets both stay inside the array.
    const std::uint8_t* around = torus.FaceShades.data() + kTorusFaceCount + face.tag;
    const auto mean = [around](int a, int b, int c, int d) { return (around[a] + around[b] + around[c] + around[d]) >> 2; };
    // Faces are 1 apart along the tube and 18 apart around the torus.
    const int shades[kFaceCorners] = {mean(0, -18, -19, -1), mean(-1, 17, 1, 0), mean(0, 18, 19, 1),
                                      mean(0, 1, -17, -18)};
    // Reversed, the kept faces run counter-clockwise on the screen.
    for (int k = 0; k < kFaceCorners; ++k)
      render.PolygonVertices[3 - k] = {static_cast<std::int16_t>(face.corners[k].x + kTorusViewColumn),
                                       static_cast<std::int16_t>(face.corners[k].y + kTorusViewRow),
                                       static_cast<std::int16_t>(shades[k])};
    draw_polygon(render);
  }
}

void draw_torus_frame(TorusState& torus, RenderState& render, const Angles& angles) {
  std::int32_t matrix[9];
  // The matrix and the light both come from the same angles each frame, so the shading turns with
  // the torus.
  build_rotation_matrix(angles, matrix);
  torus.light = build_light_vector(angles);
  rotate_torus(torus, matrix);
  // Must follow rotate_torus, because it reads MovedVertices. It sets visible_face_count, which
  // the sort and draw_sorted_faces both use.
  cull_and_shade_faces(torus);
  const std::uint8_t first = depth_sort_faces(torus.SortNodes, torus.VisibleFaces, torus.visible_face_count);
  project_sorted_faces(torus.ProjectedFaces, torus.SortNodes, first);
  draw_sorted_faces(render, torus);
}

void advance_torus(TorusState& torus, Angles& angles, std::uint32_t ticks) {
  TorusPoint& at = torus.TorusPosition;
  // The angle counters wrap at 65536, a multiple of 512, so the turn continues smoothly. Each axis
  // stops once it passes its limit: z drops from 9700 by 401 steps of 20 to 1680, y climbs from
  // -2000 by 334 steps of 6 to 4, and x climbs from -600 by 150 steps of 4 to 0.
  for (std::uint32_t n = 0; n < ticks; ++n) {
    angles.a1 = static_cast<std::uint16_t>(angles.a1 + 3);
    angles.a2 = static_cast<std::uint16_t>(angles.a2 + 2);
    angles.a3 = static_cast<std::uint16_t>(angles.a3 + 1);
    if (at.z >= 1700) at.z = static_cast<std::int16_t>(at.z - 20);
    if (at.y < 0) at.y = static_cast<std::int16_t>(at.y + 6);
    if (at.x < 0) at.x = static_cast<std::int16_t>(at.x + 4);
  }
}
