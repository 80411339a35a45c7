// The text pages as the hardware sees them: the intro fade, the planar
// pixel writes, page flipping, the break-up and the state between pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/glyph_bank.h"
#include "platform/extender.h"
#include "port_recorder.h"
#include "scenes/text_pages/break_up.h"
#include "scenes/text_pages/particles.h"
#include "scenes/text_pages/text_page.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/video_mode.h"
#include "shell/time_base.h"
#include "show/sequence.h"
#include "show_fixture.h"
#include "texts/page_texts.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"
#include "vga_fixture.h"

namespace {

using vga_port::kDacData;
using vga_port::kCrtcIndex;

// A fresh show at a text page's start: start-up's glyphs, ring images and
// emitter table, the 70 Hz tick, the mark, and the blank planar screen.
struct TextPageShow : ::testing::Test {
  FreshShow f{VgaMachine::no_card()};
  TextPagesState& s = f.show.text_pages;
  void SetUp() override {
    f.machine.enable_interrupts();
    f.show.common.GlyphBank = alloc_or_fatal(f.show, kGlyphBankBytes);
    expand_font(f.show.common.GlyphBank);
    build_ring_images(f.show);
    build_emitter_table(s);
    install_tick_handler(f.show);
    mark_memory(f.show);
    blank_screen(f.machine);
  }
  std::uint8_t plane_byte(int plane, std::uint32_t offset) { return f.pc.vga->memory.plane_byte(plane, offset); }
  std::array<std::uint8_t, 768> dac() {
    std::array<std::uint8_t, 768> colours{};
    f.machine.out_byte(0x3C7, 0);
    for (auto& c : colours) c = f.machine.in_byte(kDacData);
    return colours;
  }
  // Display start addresses written, in order.
  static std::vector<int> starts(const PortRecorder& ports) {
    std::vector<int> out;
    int high = 0;
    for (const PortRecorder::IndexedWrite& w : ports.indexed_writes(kCrtcIndex)) {
      if (w.index == 0x0C) high = w.value;
      if (w.index == 0x0D) out.push_back(high << 8 | w.value);
    }
    return out;
  }
};

struct IntroCase {
  const char* name;
  std::uint32_t step;
  std::uint8_t start;  // the colour the fade starts from
  int frames;
};

void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.name; }

class IntroTest : public TextPageShow, public testing::WithParamInterface<IntroCase> {};

}  // namespace

// The intro flips pages once a frame while colours 0 and 1 go from the
// start colour to the page colours, uploaded one frame after each mix.
TEST_P(IntroTest, FadesFromTheStartColourInItsNumberOfFrames) {
  const IntroCase& c = GetParam();
  s.params.intro_step = c.step;
  s.params.intro_hold = 0;
  s.IntroStartColours.fill(c.start);
  PortRecorder ports(f.machine);
  const std::uint64_t first = f.machine.retraces();
  text_intro(f.show);
  EXPECT_EQ(f.machine.retraces() - first, static_cast<std::uint64_t>(c.frames));
  const std::vector<int> shown = starts(ports);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.frames) + 1);
  EXPECT_EQ(shown[0], 8000);
  for (int i = 1; i <= c.frames; ++i) EXPECT_EQ(shown[i], i % 2 ? 0 : 8000) << i;
  // Colours 4..15 white first; then each upload of colours 0 and 1.
  const std::vector<std::uint16_t> dac = ports.writes_to(kDacData);
  ASSERT_EQ(dac.size(), 36u + 6u * c.frames);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(dac[i], 63);
  for (int i = 36; i < 42; ++i) EXPECT_EQ(dac[i], c.start);  // the k = 0 mix
  const std::vector<std::uint16_t> last(dac.end() - 6, dac.end());
  EXPECT_EQ(last, (std::vector<std::uint16_t>{17, 0, 20, 11, 0, 14}));
}

INSTANTIATE_TEST_SUITE_P(Pages, IntroTest,
                         testing::Values(IntroCase{"first_page_from_white", 4, 63, 17},
                                         IntroCase{"second_page_from_black", 1, 0, 66}),
                         [](const auto& info) { return info.param.name; });

// Particles go to plane 2 of the back page only, landed pixels to plane 3
// of both pages; one pixel each through set/reset and the bit mask, the
// latches keeping the other pixels of the byte.
TEST_F(TextPageShow, ParticlesSetPlaneTwoOfTheBackPageAndLandedPixelsPlaneThreeOfBoth) {
  std::vector<Target> landed(kParticleCount);
  s.LandedList = landed.data();
  for (Particle& p : s.ParticleTable) p.cur_x = p.cur_y = -1;  // off the screen
  s.ParticleTable[0].cur_x = 17;
  s.ParticleTable[0].cur_y = 3;
  s.ParticleTable[1].cur_x = 20;  // the same byte
  s.ParticleTable[1].cur_y = 3;
  s.ParticleTable[2].cur_x = 320;  // past the right edge
  s.ParticleTable[2].cur_y = 3;
  landed[0] = {319, 199};
  landed[1] = {5, 200};  // below the screen
  s.landed_count = 2;
  s.back_page = 8000;
  f.pc.vga->memory.poke(2, 8000 + 3 * 40 + 2, 0x01);
  f.pc.vga->memory.poke(0, 8000 + 3 * 40 + 2, 0xFF);
  PortRecorder ports(f.machine);
  draw_particles(f.show);
  draw_landed(f.show);
  EXPECT_EQ(plane_byte(2, 8000 + 3 * 40 + 2), 0x01 | 0x40 | 0x08);
  EXPECT_EQ(plane_byte(0, 8000 + 3 * 40 + 2), 0xFF);
  EXPECT_EQ(plane_byte(2, 3 * 40 + 2), 0);
  EXPECT_EQ(plane_byte(3, 199 * 40 + 39), 0x01);
  EXPECT_EQ(plane_byte(3, 8000 + 199 * 40 + 39), 0x01);
  int set = 0;
  for (std::uint32_t i = 0; i < 16000; ++i) set += plane_byte(3, i) != 0;
  EXPECT_EQ(set, 2);
  const std::vector<PortRecorder::IndexedWrite> gc = ports.indexed_writes(0x3CE);
  const std::vector<PortRecorder::IndexedWrite> expected = {
      {0x01, 0x04}, {0x00, 0x04}, {0x08, 0x40}, {0x08, 0x08},   // two particles
      {0x01, 0x08}, {0x00, 0x08}, {0x08, 0x01}, {0x08, 0x01}};  // one pixel, both pages
  EXPECT_EQ(gc, expected);
}

// The particle phase clears plane 2 of the back page each frame, flips
// between 0 and 8000, and ends 104 frames after the last target.
TEST_F(TextPageShow, WholePageRunsItsPhasesAndReturnsWithAllColoursBlack) {
  s.params.page_text = CreditsText;
  s.params.page_length = kCreditsLength;
  s.params.page_hold = 160;
  s.params.intro_hold = 280;
  PortRecorder ports(f.machine);
  const std::uint64_t first = f.machine.retraces();
  show_text_page(f.show);
  const std::uint64_t frames = f.machine.retraces() - first;
  const std::vector<int> shown = starts(ports);
  // Pages alternate up to the break-up, which shows page 0 from then on.
  const std::size_t flips = shown.size() - 1;
  for (std::size_t i = 1; i < flips; ++i) ASSERT_EQ(shown[i], shown[i - 1] ^ 8000) << i;
  EXPECT_EQ(shown[flips], 0);
  // Intro 17, rings alone 280, particles, hold 160, fade 65 + 1, one second,
  // break-up 71.
  const std::uint64_t fixed = 17 + 280 + 160 + 66 + 70 + 71;
  // 450 particles each land every 64 frames.
  const double particles = static_cast<double>(frames - fixed);
  EXPECT_NEAR(particles, s.target_count * 64 / 450.0 + 104, 3);
  for (std::uint8_t c : dac()) ASSERT_EQ(c, 0);
  EXPECT_EQ(f.pc.vga->crtc.start_address(), 0);
  EXPECT_FALSE(s.all_issued);
  EXPECT_TRUE(s.page_done);
  // The next page's rings go on from this pose.
  const std::uint16_t clock = s.rings.ring_clock;
  const Angles angles = f.show.common.RotationAngles;
  s.params.intro_hold = 0;
  text_intro(f.show);
  EXPECT_EQ(s.rings.ring_clock, clock + 17);
  EXPECT_EQ(f.show.common.RotationAngles.a1, static_cast<std::uint16_t>(angles.a1 + 4 * 17));
}

// The break-up takes plane 3 only, shows its first step at once, and after
// 71 frames leaves colours 0..7 black and 8..15 as they were.
TEST_F(TextPageShow, BreakUpTakesOnlyPlaneThreeForSeventyOneFrames) {
  std::vector<std::uint8_t> text(kBreakUpBytes);
  for (std::uint32_t i = 0; i < kBreakUpBytes; ++i) text[i] = static_cast<std::uint8_t>(i * 37 % 251 == 0 ? 0xF0 : 0);
  for (std::uint32_t i = 0; i < kBreakUpBytes; ++i) {
    f.pc.vga->memory.poke(3, i, text[i]);
    f.pc.vga->memory.poke(2, i, static_cast<std::uint8_t>(text[i] | 0x01));  // particles not landed
    f.pc.vga->memory.poke(0, i, 0x81);                                      // rings
  }
  std::array<std::uint8_t, 48> colours{};
  for (int i = 0; i < 48; ++i) colours[i] = static_cast<std::uint8_t>(i + 10);
  set_palette(f.machine, 0, 16, colours.data());
  set_start_address(f.machine, 8000);
  PortRecorder ports(f.machine);
  const std::uint64_t first = f.machine.retraces();
  break_up_page(f.show);
  EXPECT_EQ(f.machine.retraces() - first, 71u);
  EXPECT_EQ(starts(ports), std::vector<int>{0});
  std::vector<std::uint8_t> expected = text;
  expected.resize(kBreakUpBytes + 40);
  for (int frame = 0; frame < 71; ++frame) break_up_step(expected.data());
  for (std::uint32_t i = 0; i < kBreakUpBytes; ++i) {
    ASSERT_EQ(plane_byte(3, i), expected[i]) << i;
    ASSERT_EQ(plane_byte(2, i), expected[i]) << i;
    ASSERT_EQ(plane_byte(0, i), 0x81) << i;
  }
  const std::array<std::uint8_t, 768> now = dac();
  for (int i = 0; i < 24; ++i) EXPECT_EQ(now[i], 0) << i;
  for (int i = 24; i < 48; ++i) EXPECT_EQ(now[i], colours[i]) << i;
  // Upload after upload: 70 of 16 colours, the first one frame in.
  EXPECT_EQ(ports.writes_to(kDacData).size(), 70u * 48);
}

// The scene names in the trace, and the second page's parameters: fading
// in from black.
TEST(TextPages, RunShowPlaysBothPagesAfterTheDotCloud) {
  FreshShow f;
  std::FILE* out = std::tmpfile();
  f.machine.trace.open(out, false);
  try {
    run_show(f.show);
  } catch (const pc::ExtenderExit&) {
  }
  std::fflush(out);
  std::rewind(out);
  std::string trace;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) trace += buffer;
  f.machine.trace.open(nullptr, false);
  std::fclose(out);
  std::vector<std::string> scenes;
  for (std::size_t at = trace.find("\"scene_start\""); at != std::string::npos; at = trace.find("\"scene_start\"", at + 1)) {
    const std::size_t name = trace.find("\"scene\":\"", at) + 9;
    scenes.push_back(trace.substr(name, trace.find('"', name) - name));
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"opening", "rotozoom", "dot_cloud", "text_page_1", "twin_cubes", "torus",
                                              "text_page_2", "closing"}));
  const TextPagesState& s = f.show.text_pages;
  EXPECT_EQ(s.params.intro_step, 1u);
  EXPECT_EQ(s.IntroStartColours, (std::array<std::uint8_t, 6>{}));
}

// Before the greetings page the screen stays black for half a second: from
// the mode set to the intro's first DAC write, exactly 35 retraces begin.
TEST(TextPages, SecondPageIntroBeginsThirtyFiveRetracesAfterTheModeSet) {
  FreshShow f;
  pc::Machine& m = f.machine;
  std::optional<pc::Nanos> page_start;
  std::optional<PortRecorder> ports;
  std::vector<pc::Nanos> retraces;
  std::FILE* trace = std::tmpfile();
  m.trace.open(trace, true);
  f.show.scene_observer = [&](const SceneChange& change) {
    if (change.kind != SceneChange::start || std::string_view(change.scene) != "text_page_2") return;
    page_start = change.time;
    ports.emplace(m);
    m.time_limit = change.time + 2'000'000'000;  // the intro has begun by then
  };
  f.pc.vga->frame_sink = [&](const pc::Frame& frame) {
    if (page_start) retraces.push_back(frame.time);
  };
  EXPECT_THROW(run_show(f.show), pc::MachineStalled);
  ASSERT_TRUE(page_start.has_value());
  // The page's mode set, from the trace: the first after the page began.
  m.trace.flush();
  std::rewind(trace);
  std::optional<pc::Nanos> mode_set;
  for (char line[512]; !mode_set && std::fgets(line, sizeof line, trace);) {
    long long t = 0;
    if (std::sscanf(line, "{\"t_ns\":%lld,\"event\":\"mode_set\"", &t) == 1 && t >= *page_start) mode_set = t;
  }
  ASSERT_TRUE(mode_set.has_value());
  // The DAC index writes after the mode set: black from colour 0, then the
  // intro's white from colour 4.
  std::vector<pc::PortAccess> index_writes;
  for (const pc::PortAccess& a : ports->log)
    if (a.write && a.port == vga_port::kDacWriteIndex) index_writes.push_back(a);
  ASSERT_GE(index_writes.size(), 2u);
  EXPECT_EQ(index_writes[0].value, 0);
  EXPECT_EQ(index_writes[1].value, 4);
  const pc::Nanos intro = index_writes[1].t;
  const auto between = std::count_if(retraces.begin(), retraces.end(),
                                     [&](pc::Nanos t) { return t > *mode_set && t <= intro; });
  EXPECT_EQ(between, 35);
}
