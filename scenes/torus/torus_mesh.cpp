/*
 * Builds the torus mesh once at the scene's start. The profile circle is swept through the ring
 * turns into TorusVertices, and the vertices are linked into four-cornered TorusFaces.
 * compute_face_normals then reads both of those, so it must run after build_torus; it gives each
 * face a normal about 128 long through face_normal and integer_sqrt.
 */
#include "scenes/torus/torus_mesh.h"

const TorusPoint TorusProfile[kProfilePoints] = {
    {0, 330, 230}, {0, 408, 216},  {0, 477, 176},  {0, 529, 115},  {0, 556, 39},  {0, 556, -39},
    {0, 529, -114}, {0, 477, -176}, {0, 408, -216}, {0, 330, -230}, {0, 251, -216}, {0, 182, -176},
    {0, 130, -115}, {0, 103, -39},  {0, 103, 39},   {0, 130, 115},  {0, 182, 176},  {0, 251, 216},
};

const std::int16_t RingRotations[kTorusRings][2] = {
    {512, 0},     {461, 222},   {319, 400},   {113, 499},   {-113, 499},  {-319, 400},  {-461, 222},
    {-512, 0},    {-461, -222}, {-319, -400}, {-113, -499}, {113, -499},  {319, -400},  {461, -222},
};

const std::uint8_t DigitSquares[16] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225};

void build_torus(TorusState& torus) {
  for (int r = 0; r < kTorusRings; ++r) {
    const std::int32_t c = RingRotations[r][0], s = RingRotations[r][1];
    for (int i = 0; i < kProfilePoints; ++i) {
      const TorusPoint& p = TorusProfile[i];
      // Every profile point has x = 0, so this reduces to x = (y * s) >> 9 and y = -((y * c) >>
      // 9). For ring 0 (c = 512, s = 0), point (0, 330, 230) becomes (0, -330, 230).
      torus.TorusVertices[kProfilePoints * r + i] = {
          static_cast<std::int16_t>(((p.x * c) >> 9) + ((p.y * s) >> 9)),
          static_cast<std::int16_t>(((p.x * s) >> 9) - ((p.y * c) >> 9)), p.z};
    }
  }
  // Group k joins rings k + 1 and k + 2 (wrapping), so face 18k + i lies
  // between profile points i and i + 1 of those rings.
  for (int k = 0; k < kTorusRings; ++k) {
    // For k = 13, b wraps to 0. For k = 12 the second ring's indices pass 252 and are wrapped by
    // the modulo below: i = 17 gives corners {251, 269, 252, 234}, which become {251, 17, 0, 234}.
    const int b = kProfilePoints * (k + 1) % kTorusVertexCount;
    for (int i = 0; i < kProfilePoints; ++i) {
      const int next = i + 1 < kProfilePoints ? i + 1 : 0;
      const int corners[kFaceCorners] = {b + i, b + kProfilePoints + i, b + kProfilePoints + next, b + next};
      TorusFace& face = torus.TorusFaces[kProfilePoints * k + i];
      face.count = kFaceCorners;
      face.tag = 0;
      for (int j = 0; j < kFaceCorners; ++j) face.corners[j] = static_cast<std::uint8_t>(corners[j] % kTorusVertexCount);
    }
  }
}

void compute_face_normals(TorusState& torus) {
  for (int f = 0; f < kTorusFaceCount; ++f) {
    const auto corner = [&](int j) {
      // Uses the unturned vertices, so the normals are in the torus's own frame and are computed
      // once, not every frame.
      const TorusPoint& p = torus.TorusVertices[torus.TorusFaces[f].corners[j]];
      return Point32{p.x, p.y, p.z};
    };
    torus.FaceNormals[f] = face_normal(corner(0), corner(1), corner(2));
  }
}

TorusPoint face_normal(Point32 p0, Point32 p1, Point32 p2) {
  const Point32 u{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  const Point32 w{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
  Point32 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
  const auto too_long = [](std::int32_t v) { return v < -32767 || v > 32767; };
  // Halving all three components together keeps the direction and brings each one within 16 bits.
  // Then three squares sum to at most about 3.2e9, which fits in 32 bits.
  while (too_long(n.x) || too_long(n.y) || too_long(n.z)) {
    n.x >>= 1;
    n.y >>= 1;
    n.z >>= 1;
  }
  const auto square = [](std::int32_t v) { return static_cast<std::uint32_t>(v * v); };
  const auto length = static_cast<std::int32_t>(integer_sqrt(square(n.x) + square(n.y) + square(n.z)));
  // Scales to 128 long: (0, 0, 300) has length 300 and becomes (0, 0, 128).
  if (length == 0) return {0, 0, 0};
  return {static_cast<std::int16_t>(n.x * 128 / length), static_cast<std::int16_t>(n.y * 128 / length),
          static_cast<std::int16_t>(n.z * 128 / length)};
}

std::uint32_t integer_sqrt(std::uint32_t v) {
  // Finds the highest nonzero byte. Its root's first digit comes from the table of squares, so
  // root is at least 1 whenever a later byte needs a division. For v below 256 the loop below
  // never runs, and v = 0 returns 0.
  int byte = 3;
  while (byte > 0 && (v >> (8 * byte)) == 0) --byte;
  const std::uint32_t high = (v >> (8 * byte)) & 0xFF;
  std::uint32_t root = 15;
  while (DigitSquares[root] > high) --root;
  std::uint32_t remainder = high - DigitSquares[root];
  // Each lower byte brings one more base-16 digit e: the largest with
  // e (32 root + e) <= remainder, tried from remainder / (32 root) down.
  while (byte-- > 0) {
    // Since (16 root + e)^2 = 256 root^2 + 32 root e + e^2, taking e (32 root + e) from the
    // remainder keeps the remainder equal to the number minus the square of the new root. Example:
    // v = 1000 (bytes 3, 232) gives root 1 and remainder 2, then 744; e = 15 takes 705, so the
    // root is 31.
    remainder = remainder * 256 + ((v >> (8 * byte)) & 0xFF);
    std::uint32_t e = remainder / (32 * root);
    while (e * (32 * root + e) > remainder) --e;
    remainder -= e * (32 * root + e);
    root = 16 * root + e;
  }
  return root;
}
