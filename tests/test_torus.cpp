// The torus: its mesh and normals, the square root, the light, culling,
// sorting, corner shades and the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes/torus/torus_frame.h"
#include "scenes/torus/torus_mesh.h"
#include "tests/torus_on_buffer.h"

// This lets gtest print a TorusPoint as (x, y, z) in failure messages.
void PrintTo(const TorusPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ", " << p.z << ")"; }

namespace {

// The fixture builds the mesh and its face normals once per test. corners copies a face's four
// vertex indices into a vector so they compare in one step.
struct TorusMesh : testing::Test {
  TorusState torus;
  void SetUp() override {
    build_torus(torus);
    compute_face_normals(torus);
  }
  std::vector<int> corners(int f) const {
    const TorusFace& face = torus.TorusFaces[f];
    return {face.corners[0], face.corners[1], face.corners[2], face.corners[3]};
  }
};

// The profile is a circle of radius 230 whose centre lies 330 off the axis in y, sampled every 20
// degrees. The fourteen ring turns step by 2π/14. Both tables hold the values cut toward zero by
// static_cast.
TEST(TorusTables, ProfileAndRingTurnsFollowTheirCircles) {
  for (int i = 0; i < kProfilePoints; ++i) {
    const double a = 20.0 * i * M_PI / 180.0;
    EXPECT_EQ(TorusProfile[i].x, 0);
    EXPECT_EQ(TorusProfile[i].y, static_cast<int>(330 + 230 * std::sin(a))) << i;
    EXPECT_EQ(TorusProfile[i].z, static_cast<int>(230 * std::cos(a))) << i;
  }
  for (int r = 0; r < kTorusRings; ++r) {
    EXPECT_EQ(RingRotations[r][0], static_cast<int>(512 * std::cos(2 * M_PI * r / 14))) << r;
    EXPECT_EQ(RingRotations[r][1], static_cast<int>(512 * std::sin(2 * M_PI * r / 14))) << r;
  }
}

// Vertex 18 × ring + point is that profile point turned to that ring. For vertex 18, 330 ×
// sin(2π/14) ≈ 143 and 330 × cos(2π/14) ≈ 297. Ring 0 carries y = 330 to -330, and ring 7 brings
// it back to +330.
TEST_F(TorusMesh, VerticesTurnTheProfileRingByRing) {
  EXPECT_EQ(torus.TorusVertices[0], (TorusPoint{0, -330, 230}));
  EXPECT_EQ(torus.TorusVertices[18], (TorusPoint{143, -297, 230}));
  EXPECT_EQ(torus.TorusVertices[18 * 7 + 9], (TorusPoint{0, 330, -230}));  // half a turn on, opposite point
}

// Face f lies between rings f / 18 + 1 and f / 18 + 2, taken modulo 14. Face 0 uses rings 1 and 2,
// face 234 (ring 13) wraps to rings 0 and 1, and face 17 wraps from profile point 17 back to point
// 0.
TEST_F(TorusMesh, FacesJoinNeighbouringRingsAndCloseBothWays) {
  EXPECT_EQ(corners(0), (std::vector<int>{18, 36, 37, 19}));
  EXPECT_EQ(corners(17), (std::vector<int>{35, 53, 36, 18}));
  EXPECT_EQ(corners(234), (std::vector<int>{0, 18, 19, 1}));
  EXPECT_EQ(corners(251), (std::vector<int>{17, 35, 18, 0}));
  // Every corner is used by exactly four faces.
  std::vector<int> uses(kTorusVertexCount);
  for (int f = 0; f < kTorusFaceCount; ++f) {
    EXPECT_EQ(torus.TorusFaces[f].count, 4);
    for (int c : corners(f)) ++uses[c];
  }
  EXPECT_TRUE(std::all_of(uses.begin(), uses.end(), [](int n) { return n == 4; }));
}

// Face 0's normal, (-14, 17, -125), has a length of about 126.9. Every normal is scaled to a
// length just under 128.
TEST_F(TorusMesh, NormalsAreAbout128LongAndFaceOutwards) {
  EXPECT_EQ(torus.FaceNormals[0], (TorusPoint{-14, 17, -125}));
  for (int f = 0; f < kTorusFaceCount; ++f) {
    const TorusPoint& n = torus.FaceNormals[f];
    const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
    EXPECT_GE(length, 126.5) << f;
    EXPECT_LE(length, 128.0) << f;
  }
}

TEST(FaceNormal, CollinearCornersGiveZero) {
  // The corners on this line are collinear, and on the next a corner is repeated; both give a zero
  // cross product and so a zero normal.
  EXPECT_EQ(face_normal({0, 0, 0}, {10, 20, 30}, {-5, -10, -15}), (TorusPoint{0, 0, 0}));
  EXPECT_EQ(face_normal({7, 7, 7}, {7, 7, 7}, {1, 2, 3}), (TorusPoint{0, 0, 0}));
}

TEST(FaceNormal, LongCrossProductsAreHalvedBeforeTheSquareRoot) {
  // The cross product (0, 0, 250000) is halved to (0, 0, 30517).
  EXPECT_EQ(face_normal({0, 0, 0}, {500, 0, 0}, {0, 500, 0}), (TorusPoint{0, 0, 128}));
  // Swapping two corners reverses the cross product, so the normal flips to -128.
  EXPECT_EQ(face_normal({0, 0, 0}, {0, 500, 0}, {500, 0, 0}), (TorusPoint{0, 0, -128}));
}

// The root is rounded down across the whole 32-bit range: 4294967295 gives 65535.
TEST(IntegerSqrt, KnownValues) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 0}, {1, 1}, {255, 15}, {256, 16}, {65535, 255}, {16777215, 4095}, {16777216, 4096}, {4294967295u, 65535}};
  for (const auto& [v, root] : cases) EXPECT_EQ(integer_sqrt(v), root) << v;
}

// For r = 65535, r² = 4294836225 and r² + 2r = 4294967295, so both still fit in uint32_t.
TEST(IntegerSqrt, FloorOnBothSidesOfEverySquare) {
  for (std::uint32_t r = 1; r < 65536; ++r) {
    const std::uint32_t square = r * r;
    ASSERT_EQ(integer_sqrt(square), r);
    ASSERT_EQ(integer_sqrt(square - 1), r - 1);
    ASSERT_EQ(integer_sqrt(square + 2 * r), r);  // (r + 1)^2 - 1
  }
}

// Adding 512, 1536 and 1024 to the angles leaves their low nine bits unchanged, so the light
// vector must be identical.
TEST(TorusLight, AtAnglesZeroPointsDownAndAway) {
  const LightVector l = build_light_vector({0, 0, 0});
  EXPECT_EQ(l.x, 0);
  EXPECT_EQ(l.y, -11520);
  EXPECT_EQ(l.z, 11520);
  // Only the low 9 bits of each angle count.
  const LightVector a = build_light_vector({37, 300, 451}), b = build_light_vector({37 + 512, 300 + 1536, 451 + 1024});
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

// The expected values are 11520 times the normal's component divided by 16384. 400 gives 281,
// which is past the nine-bit signed limit of 255 and so reads as 281 - 512 = -231.
TEST(TorusLight, DotWrapsIntoNineBits) {
  const LightVector l = build_light_vector({0, 0, 0});
  EXPECT_EQ(light_dot(l, {0, 0, -128}), -90);
  EXPECT_EQ(light_dot(l, {0, -128, 0}), 90);
  EXPECT_EQ(light_dot(l, {0, 0, 400}), -231);  // 281 wrapped
}

// Faces whose corners are all vertex 0 are edge-on and hidden; the test
// gives the first faces corners of its own.
struct CullFixture : testing::Test {
  // Every moved vertex starts at (0, 0, 1000), so any face whose corners are never set has zero
  // area.
  TorusState torus;
  std::vector<TorusPoint> moved = std::vector<TorusPoint>(kTorusVertexCount, TorusPoint{0, 0, 1000});
  std::vector<VisibleFace> visible = std::vector<VisibleFace>(kTorusFaceCount);
  void SetUp() override {
    torus.MovedVertices = moved.data();
    torus.VisibleFaces = visible.data();
    torus.light = build_light_vector({0, 0, 0});
  }
  // The fourth corner repeats the first, which turns the face into a triangle with a chosen
  // winding.
  void face(int f, int a, int b, int c) {
    torus.TorusFaces[f] = {4, 0, {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                  static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a)}};
  }
};

// Visibility depends only on winding: faces 5 and 9 are the same cycle of corners, and face 6 is
// its reverse. Kept faces stay in face order, with the face index as their tag and the moved
// corner positions copied in.
TEST_F(CullFixture, KeepsOnlyFacesTurnedTowardsTheViewer) {
  moved[1] = {0, 10, 1000};
  moved[2] = {10, 0, 1000};
  moved[3] = {20, 0, 1000};
  face(5, 0, 2, 1);  // turned towards the viewer
  face(6, 0, 1, 2);  // turned away
  face(7, 0, 2, 3);  // edge-on
  face(9, 1, 0, 2);  // towards, the same corners from another start
  cull_and_shade_faces(torus);
  ASSERT_EQ(torus.visible_face_count, 2);
  EXPECT_EQ(visible[0].tag, 5);
  EXPECT_EQ(visible[0].count, 4);
  EXPECT_EQ(visible[0].corners[1], moved[2]);
  EXPECT_EQ(visible[1].tag, 9);
  EXPECT_EQ(visible[1].corners[0], moved[1]);
}

// The expected shades rise with the light dot: -90, 0, 90 and the wrapped 231 give 36, 58, 81 and
// 116. FaceShades holds three copies, each 252 bytes apart.
TEST_F(CullFixture, ShadesEveryFaceAndRepeatsTheShadesTwice) {
  torus.FaceNormals[0] = {0, 0, -128};
  torus.FaceNormals[1] = {0, -128, 0};
  torus.FaceNormals[2] = {0, 0, 0};
  torus.FaceNormals[251] = {0, 0, -400};  // dot -281 wraps to 231
  cull_and_shade_faces(torus);
  const std::pair<int, int> shades[] = {{0, 36}, {1, 81}, {2, 58}, {251, 116}};
  for (const auto& [f, shade] : shades)
    for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(torus.FaceShades[f + 252 * copy], shade) << f << " copy " << copy;
}

// Faces at depth z, or off the view axis by (x, y).
VisibleFace face_at(int x, int y, int z) {
  // All four corners sit at one point, so the face's depth key comes only from (x, y, z).
  VisibleFace f{4, 0, {}};
  for (TorusPoint& c : f.corners) c = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(z)};
  return f;
}

// This walks the list from the returned head until kNoNode. At each step it checks that the back
// link names the node before and that node i points at face i, then collects the indices in
// drawing order.
std::vector<int> sorted_order(const std::vector<VisibleFace>& faces) {
  std::vector<SortNode> nodes(faces.size());
  const std::uint8_t first = depth_sort_faces(nodes.data(), faces.data(), static_cast<std::uint16_t>(faces.size()));
  std::vector<int> order;
  std::uint8_t previous = kNoNode;
  for (std::uint8_t at = first; at != kNoNode; at = nodes[at].next) {
    EXPECT_EQ(nodes[at].previous, previous);
    EXPECT_EQ(nodes[at].record, &faces[at]);
    order.push_back(at);
    previous = at;
  }
  return order;
}

// Faces 0, 2 and 5 share depth 1500 and come out as 5, 2, 0. In the second call faces 1 and 2 both
// key at 1700, so face 2 is drawn before face 1.
TEST(DepthSort, FarthestFirstAndEqualKeysInReverseOrder) {
  EXPECT_EQ(sorted_order({face_at(0, 0, 1500), face_at(0, 0, 2000), face_at(0, 0, 1500), face_at(0, 0, 3000),
                          face_at(0, 0, 1000), face_at(0, 0, 1500)}),
            (std::vector<int>{3, 1, 5, 2, 0, 4}));
  // A quarter of |x| + |y| counts as depth: 1500 + (400 + 400) / 4 = 1700.
  EXPECT_EQ(sorted_order({face_at(0, 0, 1600), face_at(-400, 400, 1500), face_at(0, 0, 1700), face_at(0, 0, 1800)}),
            (std::vector<int>{3, 2, 1, 0}));
  // An empty list must give kNoNode as the head.
  EXPECT_EQ(sorted_order({}), std::vector<int>{});
}

// Records each polygon handed to the filler, in drawing order.
std::vector<std::array<PolygonVertex, 4>> drawn;

// This stands in for the span filler: it keeps a copy of the polygon's corners and resets the edge
// table.
void record_polygon(RenderState& render, std::uint16_t, std::uint16_t) {
  drawn.push_back(render.PolygonVertices);
  render.EdgeTable.fill({});
}

// Each face's shade equals its own index, so each corner colour reads as the sum of the four faces
// around it, shifted right by 2.
TEST(TorusCorners, EachCornerAveragesTheFourFacesAroundIt) {
  TorusState torus;
  for (int i = 0; i < kFaceShadeBytes; ++i) torus.FaceShades[i] = static_cast<std::uint8_t>(i % 252);
  ProjectedFace faces[2] = {{4, 0, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}}, {4, 251, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}}};
  torus.ProjectedFaces = faces;
  torus.visible_face_count = 2;
  std::vector<std::uint8_t> buffer(208 * 194);
  RenderState render;
  set_render_target(render, buffer.data(), 208, 194);
  render.span_filler = record_polygon;
  drawn.clear();
  draw_sorted_faces(render, torus);
  ASSERT_EQ(drawn.size(), 2u);
  // Face 0: corner 0 from faces 0, 234, 233, 251; corner 1 from 251, 17, 1, 0;
  // corner 2 from 0, 18, 19, 1; corner 3 from 0, 1, 235, 234. Listed in
  // reverse, moved to the view axis at (104, 97).
  const auto& a = drawn[0];
  EXPECT_EQ(a[3].colour, (0 + 234 + 233 + 251) >> 2);
  EXPECT_EQ(a[2].colour, (251 + 17 + 1 + 0) >> 2);
  EXPECT_EQ(a[1].colour, (0 + 18 + 19 + 1) >> 2);
  EXPECT_EQ(a[0].colour, (0 + 1 + 235 + 234) >> 2);
  // Corner 0 at (10, 0) plus the view centre (104, 97) gives (114, 97). Corner 2 at (0, 10) gives
  // (104, 107).
  EXPECT_EQ(a[3].x, 114);
  EXPECT_EQ(a[3].y, 97);
  EXPECT_EQ(a[1].x, 104);
  EXPECT_EQ(a[1].y, 107);
  // Face 251 wraps forwards: corner 2 from 251, 17, 18, 0.
  EXPECT_EQ(drawn[1][1].colour, (251 + 17 + 18 + 0) >> 2);
}

// Each coordinate settles on its resting value at its own tick, and all three keep that value
// through tick 600.
TEST(TorusFlight, ReachesItsRestingPlaceAtTheRightTicksAndStays) {
  TorusState torus;
  Angles angles{0, 0, 0};
  int x_at = -1, y_at = -1, z_at = -1;
  for (int tick = 1; tick <= 600; ++tick) {
    advance_torus(torus, angles, 1);
    if (x_at < 0 && torus.TorusPosition.x == 0) x_at = tick;
    if (y_at < 0 && torus.TorusPosition.y == 4) y_at = tick;
    if (z_at < 0 && torus.TorusPosition.z == 1680) z_at = tick;
  }
  EXPECT_EQ(x_at, 150);
  EXPECT_EQ(y_at, 334);
  EXPECT_EQ(z_at, 401);
  EXPECT_EQ(torus.TorusPosition, (TorusPoint{0, 4, 1680}));
}

// Each pass of three ticks adds 9, 6 and 3 to the angles, so one tick adds 3, 2 and 1. a3 starts
// at 65535 and wraps. A call with zero ticks changes nothing.
TEST(TorusFlight, SeveralTicksInOnePassAdvanceThatManyTimes) {
  TorusState one, three;
  Angles a{510, 0, 65535}, b = a;
  for (int pass = 0; pass < 40; ++pass) {
    for (int n = 0; n < 3; ++n) advance_torus(one, a, 1);
    advance_torus(three, b, 3);
    ASSERT_EQ(one.TorusPosition, three.TorusPosition);
  }
  EXPECT_EQ(b.a1, static_cast<std::uint16_t>(510 + 40 * 9));
  EXPECT_EQ(b.a2, 40 * 6);
  EXPECT_EQ(b.a3, static_cast<std::uint16_t>(65535 + 40 * 3));
  EXPECT_EQ(a.a1, b.a1);
  advance_torus(three, b, 0);
  EXPECT_EQ(a.a3, b.a3);
}

// The whole flight, drawn frame by frame as the scene does: between 108 and
// 130 faces are kept every frame, and every corner lies inside the buffer,
// so the filler refuses none of them.
TEST(TorusFrames, EveryFrameOfTheFlightFitsTheBuffer) {
  // The corners are moved by the view offset and must lie within 0..208 and 0..194, with both ends
  // allowed.
  TorusOnBuffer f;
  TorusState& torus = f.torus;
  RenderState& render = f.render;
  Angles angles{0, 0, 0};
  for (int frame = 0; frame < 1600; ++frame) {
    draw_torus_frame(torus, render, angles);
    ASSERT_GE(torus.visible_face_count, 108) << frame;
    ASSERT_LE(torus.visible_face_count, 130) << frame;
    for (int i = 0; i < torus.visible_face_count; ++i)
      for (const ScreenCorner& c : torus.ProjectedFaces[i].corners) {
        const int x = c.x + kTorusViewColumn, y = c.y + kTorusViewRow;
        ASSERT_TRUE(x >= 0 && x <= 208 && y >= 0 && y <= 194) << frame << ": " << x << ", " << y;
      }
    advance_torus(torus, angles, 1);
  }
}

}  // namespace
