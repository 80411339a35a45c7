// The closing scene's colour panel: its tables, the 256 pre-rendered views
// of the pattern, the palette images built from three of them, and the
// panel's rows on the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/tables.h"
#include "scenes/closing/panel.h"

namespace {

// A state with its 256 frames and the wrap texture in plain buffers.
struct ClosingPanel : ::testing::Test {
  ClosingState s;
  std::int16_t half_sine[256] = {};
  std::vector<std::uint8_t> wrap = std::vector<std::uint8_t>(kWrapTextureBytes);
  std::vector<std::uint8_t> frames = std::vector<std::uint8_t>(kPanelFrameCount * kPanelFrameBytes);
  void SetUp() override {
    build_half_sine_table(half_sine);
    build_scale_wave(s);
    for (int i = 0; i < kPanelFrameCount; ++i) s.PanelFrames[i] = frames.data() + i * kPanelFrameBytes;
    s.WrapTexture = wrap.data();
  }
  // Texel (u, v) of a pattern whose every texel differs from its neighbours.
  static std::uint8_t texel(int u, int v) { return static_cast<std::uint8_t>(u * 7 + (v % 128) * 13); }
  void fill_wrap_texture() {
    std::vector<std::uint8_t> pattern(kPatternTextureBytes);
    for (int v = 0; v < 128; ++v)
      for (int u = 0; u < 256; ++u) pattern[v * 256 + u] = texel(u, v);
    build_wrap_texture(wrap.data(), pattern.data());
  }
  std::uint8_t* back() { return s.PanelPalettes[1 - s.front].data(); }
};

}  // namespace

TEST(ClosingTables, ScaleWaveFallsFrom762To262AndBack) {
  ClosingState s;
  build_scale_wave(s);
  EXPECT_EQ(s.ScaleWave[0], 762);
  EXPECT_EQ(s.ScaleWave[32], 512);
  EXPECT_EQ(s.ScaleWave[64], 262);
  EXPECT_EQ(s.ScaleWave[10], 732);
  for (int i = 1; i < 128; ++i) EXPECT_EQ(s.ScaleWave[i], s.ScaleWave[128 - i]) << i;
}

TEST_F(ClosingPanel, WrapTextureRepeatsThePatternBelowItself) {
  fill_wrap_texture();
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) ASSERT_EQ(wrap[v * 256 + u], texel(u, v)) << u << "," << v;
}

struct ParamsCase {
  const char* name;
  std::uint16_t angle, phase;
  std::int16_t scale_wave;  // ScaleWave[phase] for the case, or 0 to keep the table's
  PanelFrameParams expected;
};
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.name; }


class PanelFrameParamsTest : public ClosingPanel, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(PanelFrameParamsTest, StepsAndRowStartInSixteenBits) {
  const ParamsCase& c = GetParam();
  s.panel_angle = c.angle;
  s.zoom_phase = c.phase;
  if (c.scale_wave != 0) s.ScaleWave[c.phase] = c.scale_wave;
  const PanelFrameParams p = panel_frame_params(s, half_sine);
  EXPECT_EQ(p.du, c.expected.du);
  EXPECT_EQ(p.dv, c.expected.dv);
  EXPECT_EQ(p.u, c.expected.u);
  EXPECT_EQ(p.v, c.expected.v);
  EXPECT_EQ(s.panel_angle, (c.angle + 1) & 255);
  EXPECT_EQ(s.zoom_phase, (c.phase + 1) & 127);
}

// Scale = ScaleWave + 120; du = (HalfSineTable[a] * scale) >> 8, dv the
// same a quarter turn on; the row start is 8 steps back.
INSTANTIATE_TEST_SUITE_P(
    Closing, PanelFrameParamsTest,
    ::testing::Values(ParamsCase{"Unturned", 0, 0, 0, {882, 0, -7056, 0}},
                      ParamsCase{"EighthTurnRoundsDownBothWays", 32, 0, 0, {623, -624, -4984, 4992}},
                      ParamsCase{"SmallestScaleNegativeStep", 160, 64, 0, {-271, 270, 2168, -2160}},
                      ParamsCase{"LastAngleAndPhaseWrapToZero", 255, 127, 0, {877, 20, -7016, -160}},
                      ParamsCase{"ScalePastSixteenBitsWraps", 0, 5, 32767, {-32649, 0, -952, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GridCase {
  const char* name;
  std::uint16_t angle;
  // Texel (u, v) that panel pixel x of row r shows at 1 texel per pixel.
  int (*u)(int x, int r);
  int (*v)(int x, int r);
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }


class PanelGridTest : public ClosingPanel, public ::testing::WithParamInterface<GridCase> {};

// With scale 256 a step is one texel: the grid puts texel (0, 0) on pixel 7
// of row 0 and reads with 8-bit wrapping coordinates.
TEST_P(PanelGridTest, PixelsSampleTheTurnedGrid) {
  const GridCase& c = GetParam();
  fill_wrap_texture();
  s.panel_angle = c.angle;
  s.zoom_phase = 0;
  s.ScaleWave[0] = 256 - 120;
  s.current_frame = s.PanelFrames[0];
  render_panel_frame(s, half_sine);
  for (int r = 0; r < kPanelSize; ++r)
    for (int x = 0; x < kPanelSize; ++x)
      ASSERT_EQ(s.current_frame[r * kPanelSize + x], texel(c.u(x, r) & 255, c.v(x, r) & 255)) << x << "," << r;
}

INSTANTIATE_TEST_SUITE_P(
    Closing, PanelGridTest,
    ::testing::Values(GridCase{"UnturnedRowsRunAlongU", 0, [](int x, int) { return x - 7; }, [](int, int r) { return r; }},
                      GridCase{"QuarterTurnRowsRunUpV", 64, [](int, int r) { return r; },
                               [](int x, int) { return 7 - x; }},
                      GridCase{"HalfTurnRunsBackwards", 128, [](int x, int) { return 7 - x; },
                               [](int, int r) { return -r; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosingPanel, FramesFollowAngleAndZoomPhaseInOrder) {
  fill_wrap_texture();
  s.panel_angle = 0;
  render_panel_frames(s, half_sine);
  EXPECT_EQ(s.red_frame, 256);
  EXPECT_EQ(s.current_frame, s.PanelFrames[255]);
  EXPECT_EQ(s.panel_angle, 0);
  // Frame i is angle i with zoom phase i mod 128, rendered on its own.
  std::vector<std::uint8_t> single(kPanelFrameBytes);
  for (int i : {0, 1, 127, 128, 200, 255}) {
    ClosingState t = s;
    t.panel_angle = static_cast<std::uint16_t>(i);
    t.zoom_phase = static_cast<std::uint16_t>(i % 128);
    t.current_frame = single.data();
    render_panel_frame(t, half_sine);
    EXPECT_EQ(std::vector<std::uint8_t>(s.PanelFrames[i], s.PanelFrames[i] + kPanelFrameBytes), single) << i;
  }
}

TEST_F(ClosingPanel, UnitsBuildTheBackImageFromRedGreenAndBlueFrames) {
  for (int f = 0; f < kPanelFrameCount; ++f)
    for (std::uint32_t k = 0; k < kPanelFrameBytes; ++k) s.PanelFrames[f][k] = static_cast<std::uint8_t>(f + 3 * k);
  s.current_frame = s.PanelFrames[7];
  s.green_frame = 0xFFF0;  // green reads frame (0xFFF0 + 32) mod 256 = 16
  s.blue_frame = 300;      // blue reads frame 44
  s.unit_index = 0;
  const auto front_before = s.PanelPalettes[s.front];
  for (int unit = 0; unit < kPanelUnits; ++unit) build_panel_unit(s);
  EXPECT_EQ(s.unit_index, kPanelUnits);
  for (std::uint32_t k = 0; k < kPanelFrameBytes; ++k) {
    ASSERT_EQ(back()[3 * k], static_cast<std::uint8_t>(7 + 3 * k)) << k;
    ASSERT_EQ(back()[3 * k + 1], static_cast<std::uint8_t>(16 + 3 * k)) << k;
    ASSERT_EQ(back()[3 * k + 2], static_cast<std::uint8_t>(44 + 3 * k)) << k;
  }
  EXPECT_EQ(s.PanelPalettes[s.front], front_before);
  // A complete image takes no more units: nothing past either buffer.
  const auto full = s.PanelPalettes;
  build_panel_unit(s);
  EXPECT_EQ(s.unit_index, kPanelUnits);
  EXPECT_EQ(s.PanelPalettes, full);
  // The exchange makes it the image the bands upload.
  exchange_panel_palettes(s);
  EXPECT_EQ(front_palette(s)[0], 7);
}

TEST(ClosingPanelRow, EdgeFortyFourColoursFourWideEdgeThenBottomEdge) {
  std::vector<std::uint8_t> screen(kWindowBytes, 0xEE);
  PlainScreen target(screen);
  draw_panel_row(target, 132);
  const auto at = [&](int x, int y) { return screen[y * 320 + x]; };
  EXPECT_EQ(at(19, 132), 0xEE);
  EXPECT_EQ(at(20, 132), kPanelEdge);
  for (int j = 0; j < kPanelSize; ++j)
    for (int i = 0; i < 4; ++i) ASSERT_EQ(at(21 + 4 * j + i, 132), 1 + j) << j;
  EXPECT_EQ(at(197, 132), kPanelEdge);
  EXPECT_EQ(at(198, 132), 0xEE);
  // The final bottom edge is row 133.
  EXPECT_EQ(at(19, 133), 0xEE);
  for (int x = 20; x <= 197; ++x) ASSERT_EQ(at(x, 133), kPanelEdge) << x;
  EXPECT_EQ(at(198, 133), 0xEE);
  EXPECT_EQ(at(20, 131), 0xEE);
  EXPECT_EQ(at(20, 134), 0xEE);
}
