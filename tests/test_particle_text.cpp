// The text pages' texts, their targets, the emitters and the particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/glyph_bank.h"
#include "common/tables.h"
#include "scenes/text_pages/particles.h"
#include "texts/page_texts.h"

namespace {

// A text page's state over plain buffers, with the show's glyphs.
struct PageFixture : ::testing::Test {
  std::vector<std::uint8_t> bank = std::vector<std::uint8_t>(0x8000);
  std::vector<Target> targets;
  std::vector<Target> landed = std::vector<Target>(kParticleCount);
  TextPagesState page;

  void SetUp() override {
    expand_font(bank.data());
    build_emitter_table(page);
    page.LandedList = landed.data();
  }
  void load(const std::uint8_t* text, std::uint32_t length) {
    page.params.page_text = text;
    page.params.page_length = length;
    targets.assign(static_cast<std::size_t>(length) * kTargetsPerByte, Target{1, 1});
    page.TargetList = targets.data();
    build_text_targets(page, bank.data());
    park_particles(page);
  }
  // One frame of the particle loop as the page runs it; the pixels landed.
  std::vector<Target> frame() {
    count_finish_frames(page);
    move_particles(page);
    return {landed.begin(), landed.begin() + page.landed_count};
  }
};

struct TextCase {
  const char* name;
  const std::uint8_t* text;
  std::uint32_t length;
  int breaks;
  const char* layout;           // line:characters of each line with text (line 0 at the top)
  std::uint32_t ink;            // ink pixels, within 1 %
  std::uint32_t particle_frames;  // frames of the particle phase, within 2 %
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PageTextTest : public PageFixture, public testing::WithParamInterface<TextCase> {};

}  // namespace

// Each page stands on its lines with its number of characters and ink
// pixels, which set the length of its particle phase: a leading break, the
// byte count, a zero after it, only the pages' characters, 40 cells a line,
// the top line empty and every line's ink from x = 9 on.
TEST_P(PageTextTest, StandsOnItsLinesWithItsInk) {
  const TextCase& c = GetParam();
  const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 &',-.!():?";
  EXPECT_EQ(c.text[0], kLineBreak);
  EXPECT_EQ(c.text[c.length], 0);
  EXPECT_EQ(std::count(c.text, c.text + c.length, kLineBreak), c.breaks);
  int line = 0, cells = 0;
  std::string layout;
  for (std::uint32_t i = 0; i <= c.length; ++i) {
    if (i == c.length || c.text[i] == kLineBreak) {
      EXPECT_LE(cells, 39) << "line " << line;  // the break takes the first of 40 cells
      if (cells > 0) {
        if (!layout.empty()) layout += ' ';
        layout += std::to_string(line) + ":" + std::to_string(cells);
      }
      ++line;
      cells = 0;
      continue;
    }
    ++cells;
    EXPECT_NE(characters.find(static_cast<char>(c.text[i])), std::string::npos)
        << c.name << ": byte " << i << " is " << int{c.text[i]} << ", not one of the pages' characters";
  }
  EXPECT_EQ(layout, c.layout) << c.name << ": " << c.length << " bytes, text on line:characters " << layout
                              << " instead of " << c.layout;
  load(c.text, c.length);
  EXPECT_LE(std::abs(static_cast<double>(page.target_count) - c.ink), c.ink / 100.0)
      << c.name << ": " << page.target_count << " ink pixels, not within 1 % of " << c.ink;
  for (std::uint32_t i = 0; i < page.target_count; ++i) {
    EXPECT_GE(page.TargetList[i].y, 16);
    EXPECT_LT(page.TargetList[i].y, 200);
    EXPECT_GE(page.TargetList[i].x, 9);
    EXPECT_LT(page.TargetList[i].x, 320);
  }
}

// The particle phase of the page as the show runs it, frame by frame until
// the frame that ends it.
TEST_P(PageTextTest, ParticlePhaseLastsItsFrames) {
  const TextCase& c = GetParam();
  load(c.text, c.length);
  std::uint32_t frames = 0;
  while (!page.page_done && frames < 5000) {
    frame();
    ++frames;
  }
  EXPECT_LE(std::abs(static_cast<double>(frames) - c.particle_frames), c.particle_frames / 50.0)
      << c.name << ": " << frames << " frames of particles for " << page.target_count << " ink pixels, not within 2 % of "
      << c.particle_frames;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PageTextTest,
    testing::Values(
        TextCase{"credits", CreditsText, kCreditsLength, 11, "1:29 3:32 4:24 5:32 6:24 7:33 9:22", 6596, 1044},
        TextCase{"greetings", GreetingsText, kGreetingsLength, 9, "3:31 5:29 6:28 7:26 8:33 9:16", 5967, 954}),
    [](const auto& info) { return info.param.name; });

TEST_F(PageFixture, TargetsRunInTextOrderColumnByColumnThenPark) {
  // Glyph 0xFF gets ink too: a line break is itself drawn as a character.
  bank.assign(0x8000, 0);
  bank[128 * 'A' + 16 * 1 + 5] = kGlyphInk;
  bank[128 * 'A' + 16 * 1 + 2] = kGlyphInk;
  bank[128 * 'A' + 16 * 3 + 0] = kGlyphInk;
  bank[128 * 'B' + 16 * 2 + 1] = kGlyphInk;
  bank[128 * 0xFF + 16 * 0 + 0] = kGlyphInk;
  const std::uint8_t text[] = {'B', 0xFF, 'A', 'B', 0};
  load(text, 4);
  const std::vector<std::pair<int, int>> expected = {{2, 1}, {0, 16}, {9, 18}, {9, 21}, {11, 16}, {18, 17}};
  ASSERT_EQ(page.target_count, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(page.TargetList[i].x, expected[i].first) << i;
    EXPECT_EQ(page.TargetList[i].y, expected[i].second) << i;
  }
  for (std::size_t i = expected.size(); i < targets.size(); ++i) {
    ASSERT_EQ(targets[i].x, kParkPosition.x) << i;
    ASSERT_EQ(targets[i].y, kParkPosition.y) << i;
  }
  EXPECT_EQ(page.target_index, 0u);
}

TEST_F(PageFixture, EmitterTableIsAHundredTimesTheCosineRoundedDown) {
  EXPECT_EQ(page.EmitterTable[0], 100);
  EXPECT_EQ(page.EmitterTable[64], 0);
  EXPECT_EQ(page.EmitterTable[128], -100);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(page.EmitterTable[i], static_cast<int>(std::floor(SineTable[2 * i] * 100 / 512.0))) << i;
}

TEST_F(PageFixture, EmittersTakeTurnsOneForwardOneBackByTwo) {
  const auto at = [&](int phase) {
    return std::make_pair(page.EmitterTable[phase], (page.EmitterTable[(phase + 64) & 255] * 3) >> 2);
  };
  // Emitter 0 starts at phase 0 and steps +1, emitter 1 at 50 and steps -2.
  const int phases[] = {1, 48, 2, 46, 3, 44};
  for (int phase : phases) {
    const EmitterPosition e = next_emitter_position(page);
    EXPECT_EQ(std::make_pair(e.x, static_cast<int>(e.y)), at(phase)) << phase;
  }
  page.EmitterPhases = {255, 1};
  page.emitter_toggle = 0;
  next_emitter_position(page);
  next_emitter_position(page);
  EXPECT_EQ(page.EmitterPhases[0], 0);
  EXPECT_EQ(page.EmitterPhases[1], 255);
}

TEST_F(PageFixture, ParticlesStartParkedAndStaggered) {
  const std::uint8_t text[] = {0xFF, 'I', 0};
  load(text, 2);
  for (int j = 0; j < kParticleCount; ++j) {
    const Particle& p = page.ParticleTable[j];
    EXPECT_EQ(p.progress, (450 - j) & 63) << j;
    EXPECT_EQ(p.from_x, 330);
    EXPECT_EQ(p.to_y, 641);
  }
}

// A particle flies from its emitter, drawn at progress 1..64; at 64 it is on
// its target, lands there and sets off again in the same frame.
TEST_F(PageFixture, ParticleFliesSixtyFourFramesAndLandsOnItsTarget) {
  const std::uint8_t text[] = {0xFF, 'I', 0};
  load(text, 2);
  Particle& p = page.ParticleTable[7];
  // Every other particle stays at the start of its flight.
  const auto step = [&] {
    for (Particle& q : page.ParticleTable)
      if (&q != &p) q.progress = 0;
    return frame();
  };
  p.progress = 64;
  page.params.emitter_routine = [](TextPagesState&) { return EmitterPosition{-60, 40}; };
  step();
  const Target first = page.TargetList[0];
  EXPECT_EQ(p.from_x, 100);
  EXPECT_EQ(p.from_y, 140);
  EXPECT_EQ(p.to_x, first.x);
  EXPECT_EQ(p.to_y, first.y);
  for (int t = 1; t < 64; ++t) {
    step();
    EXPECT_EQ(p.cur_x, ((100 * (64 - t)) >> 6) + ((first.x * t) >> 6)) << t;
    EXPECT_EQ(p.cur_y, ((140 * (64 - t)) >> 6) + ((first.y * t) >> 6)) << t;
    EXPECT_EQ(page.landed_count, 0u);
  }
  const std::vector<Target> landed_now = step();
  EXPECT_EQ(p.cur_x, first.x);
  EXPECT_EQ(p.cur_y, first.y);
  ASSERT_EQ(landed_now.size(), 1u);
  EXPECT_EQ(landed_now[0].x, first.x);
  EXPECT_EQ(landed_now[0].y, first.y);
  EXPECT_EQ(p.to_x, page.TargetList[1].x);
  EXPECT_EQ(p.to_y, page.TargetList[1].y);
}

TEST_F(PageFixture, EmittersAlternatePerParticleAcrossFrames) {
  const std::uint8_t text[] = {0xFF, 'M', 0};
  load(text, 2);
  for (Particle& p : page.ParticleTable) p.progress = 0;
  for (int j : {0, 1, 2}) page.ParticleTable[j].progress = 64;
  frame();  // three respawns: emitters 0, 1, 0
  page.ParticleTable[3].progress = 64;
  const std::uint8_t phase1 = page.EmitterPhases[1];
  frame();
  EXPECT_EQ(page.EmitterPhases[1], static_cast<std::uint8_t>(phase1 - 2));
  EXPECT_EQ(page.ParticleTable[3].from_x, page.EmitterTable[page.EmitterPhases[1]] + 160);
}

// The whole particle phase of a short page: every target is handed out once
// in order, the phase ends 104 frames after the last one, and by then the
// text stands complete: the pixels landed and the particles at rest on the
// targets handed out last.
TEST_F(PageFixture, PhaseEndsAHundredAndFourFramesAfterTheLastTargetWithTheTextComplete) {
  const std::uint8_t text[] = {0xFF, ' ', 'S', 'E', 'E', 'D', '!', 0xFF, 'T', 'W', 'O', 0};
  load(text, 11);
  std::set<std::pair<int, int>> shown;
  std::vector<std::pair<int, int>> handed;
  std::array<Particle, kParticleCount> before_last{};
  int frames = 0, last_target_frame = -1;
  while (true) {
    ++frames;
    ASSERT_LT(frames, 5000);
    const bool was_issued = page.all_issued;
    before_last = page.ParticleTable;
    const std::vector<Target> landed_now = frame();
    if (page.page_done) break;
    if (!was_issued && page.all_issued) last_target_frame = frames;
    for (const Target& t : landed_now)
      if (t.y < 200 && t.x < 320) shown.insert({t.x, t.y});
    for (const Particle& p : page.ParticleTable)
      if (p.progress == 1 && p.to_x != 330) handed.push_back({p.to_x, p.to_y});
  }
  EXPECT_EQ(frames - last_target_frame, 104);
  std::set<std::pair<int, int>> expected;
  ASSERT_EQ(handed.size(), page.target_count);
  for (std::uint32_t i = 0; i < page.target_count; ++i) {
    const std::pair<int, int> t = {page.TargetList[i].x, page.TargetList[i].y};
    EXPECT_EQ(handed[i], t) << i;
    expected.insert(t);
  }
  std::set<std::pair<int, int>> complete = shown;
  for (const Particle& p : before_last) {
    ASSERT_TRUE(p.progress == 64 || p.to_x == 330);
    if (p.to_x != 330) complete.insert({p.cur_x, p.cur_y});
  }
  EXPECT_EQ(complete, expected);
  EXPECT_LT(shown.size(), expected.size());  // the last particles are not landed
  EXPECT_FALSE(page.all_issued);
  EXPECT_EQ(page.finish_frames, 0u);
}
