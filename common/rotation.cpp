#include "common/rotation.h"

#include "common/tables.h"

Angles RotationAngles = {0, 0, 0};
std::int32_t RotationMatrix[9];

namespace {

std::int32_t sine(std::uint16_t a) { return SineTable[a & 511]; }
std::int32_t cosine(std::uint16_t a) { return SineTable[(a + 128) & 511]; }

}  // namespace

// S is the table's cosine, K its value a quarter turn on; every shift
// applies to the whole product and is arithmetic.
void build_rotation_matrix() {
  const std::int32_t s1 = sine(RotationAngles.a1), k1 = cosine(RotationAngles.a1);
  const std::int32_t s2 = sine(RotationAngles.a2), k2 = cosine(RotationAngles.a2);
  const std::int32_t s3 = sine(RotationAngles.a3), k3 = cosine(RotationAngles.a3);
  std::int32_t* m = RotationMatrix;
  m[0] = ((s2 * s3) >> 9) - ((k2 * k1 * k3) >> 18);
  m[1] = ((-s1) * k3) >> 9;
  m[2] = ((k2 * s3) >> 9) + ((s2 * k1 * k3) >> 18);
  m[3] = ((s2 * k3) >> 9) + ((k2 * k1 * s3) >> 18);
  m[4] = (s1 * s3) >> 9;
  m[5] = ((k2 * k3) >> 9) - ((s2 * k1 * s3) >> 18);
  m[6] = ((-k2) * s1) >> 9;
  m[7] = k1;
  m[8] = (s2 * s1) >> 9;
}
