// The shared tables: the stored cosine wave, the half wave, the rotation
// matrix and the glyph bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/common_state.h"
#include "common/font.h"
#include "common/glyph_bank.h"
#include "common/rotation.h"
#include "common/tables.h"

// SineTable holds 512 entries for one full turn, so index 128 is a quarter turn and 256 a half
// turn. The cosine is scaled so 1.0 is 512, and each value is cut toward zero. That is why indices
// 1 to 5 hold 511 rather than 512, why only index 256 reaches -512, and why the wave is mirrored
// about index 256.
TEST(SineTable, HoldsTheTruncatedCosine) {
  EXPECT_EQ(SineTable[0], 512);
  EXPECT_EQ(SineTable[128], 0);
  EXPECT_EQ(SineTable[256], -512);
  EXPECT_EQ(SineTable[384], 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(SineTable[i], 511) << i;
  EXPECT_EQ(std::count(SineTable, SineTable + 512, -512), 1);
  EXPECT_EQ(SineTable[64], 362);    // 512 / sqrt 2 = 362.04
  EXPECT_EQ(SineTable[192], -362);  // truncated toward zero, not down
  for (int i = 1; i < 256; ++i) EXPECT_EQ(SineTable[i], SineTable[512 - i]) << i;
}

// HalfSineTable samples every second SineTable entry, so it has 256 entries and index 64 lands on
// SineTable[128]. Each entry is rounded down rather than toward zero: an odd negative entry such
// as -511 halves to -256, not -255.
TEST(HalfSineTable, IsHalfTheWaveRoundedDown) {
  CommonState common;
  build_half_sine_table(common.HalfSineTable);
  EXPECT_EQ(common.HalfSineTable[0], 256);
  EXPECT_EQ(common.HalfSineTable[64], 0);
  EXPECT_EQ(common.HalfSineTable[128], -256);
  for (int i = 0; i < 256; ++i) {
    const int expected = static_cast<int>(std::floor(SineTable[2 * i] / 2.0));
    EXPECT_EQ(common.HalfSineTable[i], expected) << i;
  }
}

// 512 stands for 1.0, as in SineTable, so the identity has 512 on its diagonal.
TEST(RotationMatrix, ZeroAnglesGiveTheIdentity) {
  CommonState common;
  common.RotationAngles = {0, 0, 0};
  build_rotation_matrix(common.RotationAngles, common.RotationMatrix);
  const std::int32_t identity[9] = {512, 0, 0, 0, 512, 0, 0, 0, 512};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(common.RotationMatrix[i], identity[i]) << i;
}

// Adding 512, 1024 or 0xFE00 (127 × 512, which wraps in sixteen bits) leaves every angle the same
// modulo 512, so the matrix must be unchanged.
TEST(RotationMatrix, AnglesCountModulo512AndRowsStayOrthonormal) {
  const Angles cases[] = {{37, 100, 451}, {128, 256, 384}, {5, 300, 77}, {511, 1, 255}};
  CommonState common;
  for (const Angles& a : cases) {
    common.RotationAngles = a;
    build_rotation_matrix(common.RotationAngles, common.RotationMatrix);
    std::vector<std::int32_t> base(common.RotationMatrix, common.RotationMatrix + 9);
    common.RotationAngles = {static_cast<std::uint16_t>(a.a1 + 512), static_cast<std::uint16_t>(a.a2 + 1024),
                             static_cast<std::uint16_t>(a.a3 + 0xFE00)};
    build_rotation_matrix(common.RotationAngles, common.RotationMatrix);
    EXPECT_EQ(std::vector<std::int32_t>(common.RotationMatrix, common.RotationMatrix + 9), base);
    // Orthonormal in 512-scaled terms: a row dotted with itself gives about 512², and two
    // different rows give about 0. The slack of 6 × 512 allows for the truncated table values and
    // shifts.
    for (int r = 0; r < 3; ++r) {
      for (int q = 0; q < 3; ++q) {
        std::int64_t dot = 0;
        for (int c = 0; c < 3; ++c) dot += std::int64_t{base[3 * r + c]} * base[3 * q + c];
        EXPECT_NEAR(static_cast<double>(dot), r == q ? 512.0 * 512 : 0.0, 6 * 512.0) << r << q;
      }
    }
  }
}

TEST(RotationMatrix, NegatesBeforeShifting) {
  // s1 = S(1) = 511 and k3 = K(1) = SineTable[129] = -6: (-511 * -6) >> 9 is
  // 5, where negating after the shift would give 6.
  CommonState common;
  common.RotationAngles = {1, 0, 1};
  build_rotation_matrix(common.RotationAngles, common.RotationMatrix);
  ASSERT_EQ(SineTable[129], -6);
  EXPECT_EQ(common.RotationMatrix[1], 5);
  // m6 = (-k2 * s1) >> 9 with k2 = -6, s1 = 511: 5 again; m4 = (511 * 511) >> 9.
  common.RotationAngles = {1, 1, 1};
  build_rotation_matrix(common.RotationAngles, common.RotationMatrix);
  EXPECT_EQ(common.RotationMatrix[6], 5);
  // 511 × 511 = 261121, and 261121 >> 9 is 510.
  EXPECT_EQ(common.RotationMatrix[4], 510);
}

// The bank uses 128 bytes per glyph, 16 per column, one byte per row. Bank column x takes font bit
// 0x80 >> (x - 1), so font bit 0 has no column. Filling the bank with 0xEE first shows that
// expand_font writes every checked byte, including the blank ones.
TEST(GlyphBank, ColumnsShiftRightOneAndDropBit0) {
  std::vector<std::uint8_t> bank(kGlyphBankBytes, 0xEE);
  expand_font(bank.data());
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < 16; ++y) {
      ASSERT_EQ(bank[128 * g + y], 0) << g;  // column 0 blank
      for (int x = 1; x < 8; ++x) {
        const bool ink = FontBitmap[16 * g + y] & (0x80 >> (x - 1));
        ASSERT_EQ(bank[128 * g + 16 * x + y], ink ? kGlyphInk : 0) << g << " " << x << " " << y;
      }
    }
  // Only '*' and '_' use the font's rightmost column, and lose it.
  for (int g = 0; g < 256; ++g) {
    // This checks the font data itself: it finds which glyphs lose ink to the dropped bit.
    bool uses_bit0 = false;
    for (int y = 0; y < 16; ++y) uses_bit0 |= (FontBitmap[16 * g + y] & 1) != 0;
    EXPECT_EQ(uses_bit0, g == '*' || g == '_') << g;
  }
  // Every printable character but the space has ink; everything else is blank.
  for (int g = 0; g < 256; ++g) {
    // Control codes, DEL and the upper 128 codes are all blank, so only glyphs 33..126 appear in
    // the bank with ink.
    const bool inked = std::any_of(&FontBitmap[16 * g], &FontBitmap[16 * g + 16], [](std::uint8_t b) { return b != 0; });
    EXPECT_EQ(inked, g > ' ' && g < 127) << g;
  }
}
