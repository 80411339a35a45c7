#include "common/rotation.h"

#include "common/tables.h"

namespace {

// SineTable holds 512 cos(2 pi a / 512); a quarter turn on it holds
// -512 sin(2 pi a / 512).
std::int32_t cosine_of(std::uint16_t a) { return SineTable[a & 511]; }
std::int32_t minus_sine_of(std::uint16_t a) { return SineTable[(a + 128) & 511]; }

}  // namespace

// S is the table's entry at the angle, K its entry a quarter turn on; every
// shift applies to the whole product and is arithmetic.
void build_rotation_matrix(const Angles& angles, std::int32_t* m) {
  const std::int32_t s1 = cosine_of(angles.a1), k1 = minus_sine_of(angles.a1);
  const std::int32_t s2 = cosine_of(angles.a2), k2 = minus_sine_of(angles.a2);
  const std::int32_t s3 = cosine_of(angles.a3), k3 = minus_sine_of(angles.a3);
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
