// The closing scene's overlays: the 256 turned emblems, the box the emblem
// rises out of, and the typed caption.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/caption/caption.h"
#include "common/glyph_bank.h"
#include "common/tables.h"
#include "scenes/closing/overlays.h"

namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// The 256 emblem frames in plain buffers, each with room past its 40 rows
// that must stay untouched.
struct ClosingEmblem : ::testing::Test {
  ClosingState s;
  std::int16_t half_sine[256] = {};
  std::vector<std::uint8_t> frames = std::vector<std::uint8_t>(kEmblemFrameCount * kEmblemFrameBytes, kUntouched);
  std::vector<std::uint8_t> emblem = std::vector<std::uint8_t>(kEmblemSize * kEmblemSize);
  void SetUp() override {
    build_half_sine_table(half_sine);
    for (int i = 0; i < kEmblemFrameCount; ++i) s.EmblemFrames[i] = frames.data() + i * kEmblemFrameBytes;
  }
  // An emblem whose every pixel differs from its neighbours.
  void fill_varied_emblem() {
    for (int i = 0; i < kEmblemSize * kEmblemSize; ++i) emblem[i] = static_cast<std::uint8_t>(i * 7 + i / 40);
  }
  std::uint8_t out(int frame, int x, int y) const { return s.EmblemFrames[frame][y * kEmblemFramePitch + 1 + x]; }
  std::uint8_t in(int x, int y) const {
    return x >= 0 && x < kEmblemSize && y >= 0 && y < kEmblemSize ? emblem[y * kEmblemSize + x] : kEmblemBackground;
  }
};

// A 64 KB window with guard bytes past it.
struct Screen {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kWindowBytes + 4096, kUntouched);
  PlainScreen target{bytes};
  std::uint8_t at(int x, int y) const { return bytes[y * 320 + x]; }
  bool guard_untouched() const {
    for (std::size_t i = kWindowBytes; i < bytes.size(); ++i)
      if (bytes[i] != kUntouched) return false;
    return true;
  }
};

}  // namespace

struct TurnCase {
  const char* name;
  int frame;
  // Emblem pixel that frame pixel (x, y) shows.
  int (*column)(int x, int y);
  int (*row)(int x, int y);
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }


class EmblemTurnTest : public ClosingEmblem, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EmblemTurnTest, FrameShowsTheEmblemTurnedAboutItsCentre) {
  const TurnCase& c = GetParam();
  fill_varied_emblem();
  rotate_emblem_frames(s, half_sine, emblem.data());
  for (int y = 0; y < kEmblemSize; ++y) {
    ASSERT_EQ(s.EmblemFrames[c.frame][y * kEmblemFramePitch], kEmblemBackground) << y;
    ASSERT_EQ(s.EmblemFrames[c.frame][y * kEmblemFramePitch + 41], kEmblemBackground) << y;
    for (int x = 0; x < kEmblemSize; ++x) ASSERT_EQ(out(c.frame, x, y), in(c.column(x, y), c.row(x, y))) << x << "," << y;
  }
  // The last 84 bytes are not written.
  for (std::uint32_t i = kEmblemSize * kEmblemFramePitch; i < kEmblemFrameBytes; ++i)
    ASSERT_EQ(s.EmblemFrames[c.frame][i], kUntouched) << i;
}

// Frame i is turned by (i + 1)/256 turn: the last frame is the emblem as it
// is, and every 64 frames is another quarter turn.
INSTANTIATE_TEST_SUITE_P(
    Closing, EmblemTurnTest,
    ::testing::Values(TurnCase{"LastFrameUnturned", 255, [](int x, int) { return x; }, [](int, int y) { return y; }},
                      TurnCase{"QuarterTurn", 63, [](int, int y) { return 40 - y; }, [](int x, int) { return x; }},
                      TurnCase{"HalfTurn", 127, [](int x, int) { return 40 - x; }, [](int, int y) { return 40 - y; }},
                      TurnCase{"ThreeQuarterTurn", 191, [](int, int y) { return y; },
                               [](int x, int) { return 40 - x; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosingEmblem, FirstFrameIsTurnedByOne256thTurn) {
  // A solid square shows which frame pixels the turned square covers.
  std::memset(emblem.data(), kEmblemInk, emblem.size());
  rotate_emblem_frames(s, half_sine, emblem.data());
  for (int x = 0; x < kEmblemSize; ++x) EXPECT_EQ(out(255, x, 0), kEmblemInk) << x;
  // Turned by 1/256 turn the square's top edge climbs to the right across
  // row 0: it enters the row at pixel 17.
  for (int x = 0; x < kEmblemSize; ++x) EXPECT_EQ(out(0, x, 0), x >= 17 ? kEmblemInk : kEmblemBackground) << x;
  EXPECT_EQ(s.emblem_angle, 0);
}

namespace {

// Runs `frames` frames of the box into `screen`.
void run_box(ClosingState& s, Screen& screen, int frames) {
  for (int f = 0; f < frames; ++f) draw_emblem_box(s, screen.target);
}

}  // namespace

TEST_F(ClosingEmblem, BoxStartsBelowTheScreenInsideTheWindow) {
  Screen screen;
  std::memset(frames.data(), kEmblemInk, frames.size());
  run_box(s, screen, 1);
  for (int x = 222; x <= 299; ++x) ASSERT_EQ(screen.at(x, 200), 0x3C) << x;
  EXPECT_EQ(screen.at(222, 201), 0x3C);
  EXPECT_EQ(screen.at(223, 201), kEmblemBackground);
  EXPECT_EQ(screen.at(298, 201), kEmblemBackground);
  EXPECT_EQ(screen.at(299, 201), 0x3C);
  EXPECT_EQ(screen.at(221, 201), kUntouched);
  EXPECT_EQ(screen.at(300, 201), kUntouched);
  EXPECT_EQ(screen.at(250, 199), kUntouched);
  EXPECT_TRUE(screen.guard_untouched());
  // All of the scene's frames stay inside the window.
  run_box(s, screen, 2100);
  EXPECT_TRUE(screen.guard_untouched());
}

TEST_F(ClosingEmblem, EmblemTopRowShowsOnRow195InFrame51) {
  Screen screen;
  for (int i = 0; i < kEmblemFrameCount; ++i) std::memset(s.EmblemFrames[i], i, kEmblemFrameBytes);
  run_box(s, screen, 50);
  for (int x = 240; x <= 281; ++x) ASSERT_EQ(screen.at(x, 195), kEmblemBackground) << "frame 50, " << x;
  run_box(s, screen, 1);
  // The box's top edge has come to rest on row 150, its inside below it.
  for (int x = 222; x <= 299; ++x) ASSERT_EQ(screen.at(x, 150), 0x3C) << x;
  for (int y = 151; y < 200; ++y) {
    ASSERT_EQ(screen.at(222, y), 0x3C) << y;
    ASSERT_EQ(screen.at(299, y), 0x3C) << y;
  }
  // Frame 51 draws emblem frame 50, one row of it.
  for (int x = 240; x <= 281; ++x) ASSERT_EQ(screen.at(x, 195), 50) << x;
  for (int x = 240; x <= 281; ++x) ASSERT_EQ(screen.at(x, 194), kEmblemBackground) << x;
  EXPECT_EQ(screen.at(250, 196), kEmblemBackground);
}

TEST_F(ClosingEmblem, EmblemStandsOnRows156To195FromFrame90) {
  Screen screen;
  for (int i = 0; i < kEmblemFrameCount; ++i)
    for (std::uint32_t b = 0; b < kEmblemFrameBytes; ++b)
      s.EmblemFrames[i][b] = static_cast<std::uint8_t>(i + b / kEmblemFramePitch);
  run_box(s, screen, 89);
  EXPECT_EQ(screen.at(250, 156), kEmblemBackground);
  for (int frame = 90; frame <= 300; ++frame) {
    run_box(s, screen, 1);
    const int emblem_frame = (frame - 1) & 255;
    for (int y = 156; y <= 195; ++y)
      ASSERT_EQ(screen.at(260, y), static_cast<std::uint8_t>(emblem_frame + y - 156)) << frame << "," << y;
    ASSERT_EQ(screen.at(250, 155), kEmblemBackground) << frame;
  }
}

namespace {

// A bank whose glyph g has ink where (x + y + g) is a multiple of 3, so
// every glyph differs from its neighbours and from its own transpose.
std::vector<std::uint8_t> striped_bank() {
  std::vector<std::uint8_t> bank(0x8000);
  for (int g = 0; g < 256; ++g)
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 16; ++y) bank[128 * g + 16 * x + y] = (x + 2 * y + g) % 3 == 0 ? kGlyphInk : 0;
  return bank;
}

}  // namespace

TEST(ClosingCaption, GlyphCoversItsBoxColumnByColumnOfTheBank) {
  const auto bank = striped_bank();
  Screen screen;
  draw_glyph(bank.data(), 'A', 320 * 10 + 100, screen.target);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(screen.at(100 + x, 10 + y), (x + 2 * y + 'A') % 3 == 0 ? kGlyphInk : 0) << x << "," << y;
  EXPECT_EQ(screen.at(99, 10), kUntouched);
  EXPECT_EQ(screen.at(108, 10), kUntouched);
  EXPECT_EQ(screen.at(100, 9), kUntouched);
  EXPECT_EQ(screen.at(100, 26), kUntouched);
}

TEST(ClosingCaption, GrowsOneCharacterPerFrameForSixteenFrames) {
  const auto bank = striped_bank();
  const char caption[16] = "ABCDEFGHIJKLMNO";
  ClosingState s;
  Screen screen;
  for (int frame = 1; frame <= 20; ++frame) {
    draw_caption_step(s, bank.data(), caption, screen.target);
    // Character n at x = 43 + 8n, y = 161, for the first 16 frames.
    for (int n = 0; n < 17; ++n) {
      const bool drawn = n < frame && n < 16;
      const std::uint8_t code = n < 16 ? static_cast<std::uint8_t>(caption[n]) : 0;
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t expected = !drawn ? kUntouched : (x + code) % 3 == 0 ? kGlyphInk : 0;
        ASSERT_EQ(screen.at(43 + 8 * n + x, 161), expected) << "frame " << frame << ", character " << n;
      }
    }
  }
}

TEST(ClosingCaption, TheEndingZeroBlanksTheLastBox) {
  std::vector<std::uint8_t> bank(0x8000);
  expand_font(bank.data());
  ClosingState s;
  Screen screen;
  for (int frame = 0; frame < 16; ++frame) draw_caption_step(s, bank.data(), Caption, screen.target);
  int ink = 0;
  for (int n = 0; n < 15; ++n)
    for (int y = 161; y < 177; ++y)
      for (int x = 0; x < 8; ++x) ink += screen.at(43 + 8 * n + x, y) == kGlyphInk;
  EXPECT_GT(ink, 15 * 8);  // fifteen characters with ink
  for (int y = 161; y < 177; ++y)
    for (int x = 163; x < 171; ++x) ASSERT_EQ(screen.at(x, y), 0) << x << "," << y;
  EXPECT_EQ(Caption[15], 0);
  for (int n = 0; n < 15; ++n) EXPECT_GE(static_cast<unsigned char>(Caption[n]), 0x20) << n;
}
