// The closing scene on the virtual PC: what its set-up and its 44 timed
// bands write to the hardware, the frame loop's order, its music ticks,
// its end after frame 2,100 and ESC read from port 0x60.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "assets/caption/caption.h"
#include "common/glyph_bank.h"
#include "common/tables.h"
#include "platform/keyboard.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/module.h"
#include "port_recorder.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/closing/closing_scene.h"
#include "scenes/closing/overlays.h"
#include "scenes/closing/panel.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "show/sequence.h"
#include "shell/time_base.h"
#include "show_fixture.h"
#include "vga/adapter/adapter.h"

namespace {

constexpr pc::Nanos kFrame = 14'268'000;  // about one 70.086 Hz frame

pc::PcConfig config(bool card) {
  pc::PcConfig c;
  c.sound_card = card;
  if (card) c.machine.environment = {"ULTRASND=220,1,1,11,7"};
  return c;
}

// A show as start-up leaves it for the scenes: glyphs, tables, the turned
// emblems, the keyboard and tick handlers, the music when there is a card,
// and the mark.
struct ClosingShow : FreshShow {
  explicit ClosingShow(bool card = false) : ClosingShow(config(card)) {}
  explicit ClosingShow(pc::PcConfig c) : FreshShow(c) {
    machine.enable_interrupts();
    show.common.GlyphBank = alloc_or_fatal(show, kGlyphBankBytes);
    expand_font(show.common.GlyphBank);
    build_half_sine_table(show.common.HalfSineTable);
    rotate_emblems(show);
    install_keyboard_handler(show);
    install_tick_handler(show);
    if (c.sound_card && detect_card(show.player)) {
      load_module(show.player);
      init_card(show.player);
      start_music(show.player);
    }
    mark_memory(show);
  }
  ClosingState& s = show.closing;
};

// The DAC colours a log writes, in order: (index written before them, then
// every data byte).
struct DacUpload {
  std::uint8_t first;
  std::vector<std::uint8_t> bytes;
  pc::Nanos t;  // of the index write
  bool operator==(const DacUpload& o) const { return first == o.first && bytes == o.bytes; }
};
std::vector<DacUpload> dac_uploads(const std::vector<pc::PortAccess>& log) {
  std::vector<DacUpload> uploads;
  for (const pc::PortAccess& a : log) {
    if (!a.write) continue;
    if (a.port == 0x3C8) uploads.push_back({static_cast<std::uint8_t>(a.value), {}, a.t});
    if (a.port == 0x3C9 && !uploads.empty()) uploads.back().bytes.push_back(static_cast<std::uint8_t>(a.value));
  }
  return uploads;
}

// The extender's exit code when `routine` leaves through it, else -1.
int exit_code(void (*routine)(Show&), Show& show) {
  try {
    routine(show);
  } catch (const pc::ExtenderExit& e) {
    return e.code;
  }
  return -1;
}

void PrintTo(const DacUpload& u, std::ostream* os) { *os << "colour " << int{u.first} << ", " << u.bytes.size() << " bytes"; }

}  // namespace

TEST(ClosingScene, SetUpColoursFadeAndMasksEveryLine) {
  ClosingShow f;
  PortRecorder rec(f.machine);
  closing_set_up(f.show);
  EXPECT_EQ(f.machine.video_mode(), 0x13);
  const auto uploads = dac_uploads(rec.log);
  std::vector<DacUpload> expected = {{0x80, {0, 0, 0}, 0}};
  for (int s = 0; s < 20; ++s)
    expected.push_back({0, {static_cast<std::uint8_t>(std::min(3, s)), static_cast<std::uint8_t>(std::min(15, s)),
                            static_cast<std::uint8_t>(std::min(19, s))}, 0});
  expected.push_back({0x3C, {0, 11, 11}, 0});
  expected.push_back({0x70, {63, 63, 63}, 0});
  expected.push_back({0x71, {0, 13, 16}, 0});
  expected.push_back({0x72, {63, 63, 63}, 0});
  expected.push_back({1, std::vector<std::uint8_t>(174, 0), 0});
  ASSERT_EQ(uploads, expected);
  // The border shows colour 0x80, the display left on.
  const auto attribute = rec.writes_to(0x3C0);
  EXPECT_EQ(attribute, (std::vector<std::uint16_t>{0x31, 0x80}));
  // Colour 0 steps up every second frame, each step just after a retrace.
  for (int s = 1; s < 20; ++s) {
    const pc::Nanos step = uploads[1 + s].t - uploads[s].t;
    EXPECT_NEAR(static_cast<double>(step), 2.0 * kFrame, 100'000.0) << s;
  }
  // The last writes mask both interrupt controllers.
  ASSERT_GE(rec.log.size(), 2u);
  const pc::PortAccess& primary = rec.log[rec.log.size() - 2];
  const pc::PortAccess& secondary = rec.log.back();
  EXPECT_TRUE(primary.write && primary.port == 0x21 && primary.value == 0xFF);
  EXPECT_TRUE(secondary.write && secondary.port == 0xA1 && secondary.value == 0xFF);
  // The panel's frames: 256 blocks of 1,936 bytes, the last one current.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(f.s.PanelFrames[i] - f.s.PanelFrames[i - 1], 1936) << i;
  EXPECT_EQ(f.s.current_frame, f.s.PanelFrames[255]);
  EXPECT_EQ(f.s.red_frame, 256);
}

TEST(ClosingScene, EachBandRestartsTheStopwatchUploadsOneImageRowAndWaits245Clocks) {
  ClosingShow f;
  closing_set_up(f.show);
  std::uint8_t* front = front_palette(f.s);
  for (std::uint32_t i = 0; i < kPanelPaletteBytes; ++i) front[i] = static_cast<std::uint8_t>((i * 5 + i / 132) & 63);
  PortRecorder rec(f.machine);
  ASSERT_TRUE(closing_pass(f.show));
  const pc::Nanos retrace = f.pc.vga->last_retrace_start();
  // Skip the retrace wait.
  std::size_t i = 0;
  while (rec.log[i].port == 0x3DA) ++i;
  EXPECT_LT(rec.log[i].t - retrace, 5'000);  // band 0 starts with the retrace
  const auto expect = [&](std::uint16_t port, bool write, std::uint16_t value) {
    ASSERT_LT(i, rec.log.size());
    const pc::PortAccess& a = rec.log[i++];
    ASSERT_EQ(a.port, port) << "access " << i - 1;
    ASSERT_EQ(a.write, write) << "access " << i - 1;
    if (write) {
      ASSERT_EQ(a.value, value) << "access " << i - 1;
    }
  };
  for (int band = 0; band < 44; ++band) {
    SCOPED_TRACE(band);
    expect(0x43, true, 0x36);
    expect(0x40, true, 0xFF);
    expect(0x40, true, 0xFF);
    const pc::Nanos start = rec.log[i - 1].t;
    expect(0x3C8, true, 1);
    for (int k = 0; k < 132; ++k) expect(0x3C9, true, front[132 * band + k]);
    // Latched reads until the count has fallen by 490: 245 clocks.
    for (;;) {
      expect(0x43, true, 0x00);
      const std::uint16_t low = rec.log[i].value;
      expect(0x40, false, 0);
      const std::uint16_t count = static_cast<std::uint16_t>(low | rec.log[i].value << 8);
      expect(0x40, false, 0);
      if (0xFFFF - count >= 490) break;
    }
    // 245 clocks after the count's loading clock, then the latch's two
    // reads (2.4 clocks), with at most one more pass of the wait (4.8).
    const double clocks = static_cast<double>(rec.log[i - 1].t - start) * 1.193182e-3;
    EXPECT_GE(clocks, 247.0);
    EXPECT_LE(clocks, 254.0);
  }
  // Without a card nothing follows but the caption, the emblem and the
  // keyboard port.
  expect(0x60, false, 0);
  EXPECT_EQ(i, rec.log.size());
}

TEST(ClosingScene, FirstFrameIsBlackAndEachImageShowsTheFrameAfter) {
  ClosingShow f;
  closing_set_up(f.show);
  PortRecorder rec(f.machine);
  closing_pass(f.show);
  std::vector<DacUpload> bands = dac_uploads(rec.log);
  ASSERT_EQ(bands.size(), 44u);
  for (const DacUpload& band : bands) ASSERT_EQ(band.bytes, std::vector<std::uint8_t>(132, 0));
  // Rows 0..10 came from the frames before the counters moved (red 255,
  // green 0 + 32, blue 64), rows 11..43 from the new ones (1, 31, 65).
  const std::vector<std::uint8_t> image(front_palette(f.s), front_palette(f.s) + kPanelPaletteBytes);
  const auto frame = [&](int n, int k) { return f.s.PanelFrames[n][k]; };
  for (int k = 0; k < 1936; ++k) {
    const bool early = k < 11 * 44;
    ASSERT_EQ(image[3 * k], frame(early ? 255 : 1, k)) << k;
    ASSERT_EQ(image[3 * k + 1], frame(early ? 32 : 31, k)) << k;
    ASSERT_EQ(image[3 * k + 2], frame(early ? 64 : 65, k)) << k;
  }
  rec.log.clear();
  closing_pass(f.show);
  bands = dac_uploads(rec.log);
  ASSERT_EQ(bands.size(), 44u);
  for (int b = 0; b < 44; ++b)
    ASSERT_EQ(bands[b].bytes, std::vector<std::uint8_t>(image.begin() + 132 * b, image.begin() + 132 * b + 132)) << b;
}

TEST(ClosingScene, PanelGrowsOneRowPerFrameToItsBottomEdgeOnRow133) {
  ClosingShow f;
  closing_set_up(f.show);
  const auto at = [&](int x, int y) { return f.machine.video_read(static_cast<std::uint32_t>(320 * y + x)); };
  for (int frame = 1; frame <= 140; ++frame) {
    closing_pass(f.show);
    const int bottom = std::min(frame, 133);
    ASSERT_EQ(at(20, bottom), 0x3C) << frame;
    ASSERT_EQ(at(197, bottom), 0x3C) << frame;
    ASSERT_EQ(at(100, bottom), 0x3C) << frame;
    ASSERT_EQ(at(20, bottom + 1), 0) << frame;
    if (bottom > 0) {
      ASSERT_EQ(at(21, bottom - 1), 1) << frame;
      ASSERT_EQ(at(196, bottom - 1), 44) << frame;
    }
  }
}

TEST(ClosingScene, CaptionAndEmblemReachDisplayMemory) {
  ClosingShow f;
  closing_set_up(f.show);
  const auto at = [&](int x, int y) { return f.machine.video_read(static_cast<std::uint32_t>(320 * y + x)); };
  for (int frame = 1; frame <= 90; ++frame) closing_pass(f.show);
  // The caption from x = 43 on row 161, its sixteenth box blank.
  for (int n = 0; n < 16; ++n)
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 16; ++y)
        ASSERT_EQ(at(43 + 8 * n + x, 161 + y),
                  f.show.common.GlyphBank[128 * static_cast<std::uint8_t>(Caption[n]) + 16 * x + y]);
  // Frame 90 shows emblem frame 89 on rows 156..195.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 42; ++x) ASSERT_EQ(at(240 + x, 156 + y), f.s.EmblemFrames[89][42 * y + x]) << x << "," << y;
}

TEST(ClosingScene, OtherKeysAndReleasesInPort60DoNotEndIt) {
  ClosingShow f;
  closing_set_up(f.show);
  const pc::Nanos t = f.machine.now();
  f.machine.keyboard.schedule(t + kFrame, 0x1E);
  f.machine.keyboard.schedule(t + 3 * kFrame, 0x9E);
  f.machine.keyboard.schedule(t + 5 * kFrame, 0x81);  // an ESC release
  for (int frame = 1; frame <= 10; ++frame) ASSERT_TRUE(closing_pass(f.show)) << frame;
  EXPECT_EQ(f.machine.in_byte(0x60), 0x81);
}

TEST(ClosingScene, EscInTheFrameLoopEndsTheSceneAtThatFrame) {
  ClosingShow f;
  closing_set_up(f.show);
  // The set-up ends just after a retrace; pressed during the tenth frame's
  // bands, the tenth frame's check sees it.
  f.machine.keyboard.schedule(f.machine.now() + 10 * kFrame + 2'000'000, pc::Keyboard::kEscPress);
  while (closing_pass(f.show)) {
  }
  EXPECT_EQ(f.s.closing_frames, 10);
  EXPECT_EQ(f.s.emblem_frame, 10);  // the frame's caption and emblem ran
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::end);
  EXPECT_EQ(f.machine.pic.mask(0), 0xFF);
}

TEST(ClosingScene, EscDuringSetUpEndsTheShowThroughTheKeyboardHandler) {
  ClosingShow f;
  f.machine.keyboard.schedule(f.machine.now() + 300'000'000, pc::Keyboard::kEscPress);
  const int code = exit_code(closing_scene, f.show);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::esc);
  EXPECT_EQ(f.s.closing_frames, 0);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
}

TEST(ClosingScene, RunningOutOfMemoryInSetUpIsFatal) {
  // Room for start-up's glyphs and emblems, not for the panel's frames.
  pc::PcConfig small = config(false);
  small.machine.low_pool_bytes = 100 * 1024;
  small.machine.high_pool_bytes = 500 * 1024;
  ClosingShow f(small);
  const int code = exit_code(closing_scene, f.show);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(f.console, "Couldn't allocate memory for program!");
  EXPECT_EQ(f.machine.video_mode(), 3);
}

TEST(ClosingScene, RunsFortyFadeFramesAnd2101MoreTickingTheMusicOn56536Of65536) {
  ClosingShow f(true);
  ASSERT_EQ(f.show.player.music_on, 1);
  const std::uint64_t first = f.machine.retraces();
  closing_set_up(f.show);
  EXPECT_EQ(f.machine.retraces() - first, 40u);
  std::uint32_t accumulator = 0;
  int frames = 0, ticks = 0;
  for (;;) {
    const std::uint32_t before = f.show.player.song_position;
    const bool more = closing_pass(f.show);
    ++frames;
    accumulator += 9000;
    const bool tick = accumulator < 65536;
    accumulator &= 0xFFFF;
    ASSERT_EQ(f.show.player.song_position - before, tick ? 1u : 0u) << frames;
    ticks += tick;
    if (!more) break;
  }
  EXPECT_EQ(frames, 2101);
  EXPECT_EQ(ticks, 1813);
  EXPECT_EQ(f.machine.retraces() - first, 40u + 2101u);
  // Frame 2,101 drew neither caption nor emblem.
  EXPECT_EQ(f.s.emblem_frame, 2100 & 255);
  EXPECT_EQ(f.s.caption_count, 2100);
  // It leaves every line masked and the timer a stopwatch from 0xFFFF.
  EXPECT_EQ(f.machine.pic.mask(0), 0xFF);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 0xFFFFu);
}

// The same palette images and screen, with and without the card; only the
// ticks differ. (The wait for the retrace may return a fraction of a
// microsecond apart with the card's events in between, so the rows scanned
// during an upload can mix their colours a little differently.)
TEST(ClosingScene, WithoutCardTheLoopRunsTheSameWithoutTicks) {
  std::vector<std::uint8_t> uploaded[2], screen[2];
  std::uint32_t ticks[2] = {};
  for (const bool card : {true, false}) {
    ClosingShow f(card);
    closing_set_up(f.show);
    PortRecorder rec(f.machine);
    const std::uint32_t song = f.show.player.song_position;
    for (int frame = 0; frame < 100; ++frame) closing_pass(f.show);
    ticks[card] = f.show.player.song_position - song;
    for (const DacUpload& u : dac_uploads(rec.log)) uploaded[card].insert(uploaded[card].end(), u.bytes.begin(), u.bytes.end());
    for (std::uint32_t i = 0; i < 64000; ++i) screen[card].push_back(f.machine.video_read(i));
  }
  EXPECT_EQ(ticks[true], 87u);
  EXPECT_EQ(ticks[false], 0u);
  EXPECT_EQ(uploaded[true].size(), 100u * 44 * 132);
  EXPECT_TRUE(uploaded[true] == uploaded[false]);
  EXPECT_TRUE(screen[true] == screen[false]);
}

TEST(ClosingScene, ComesLastInTheShowAndTheExitPutsTheMachineBack) {
  FreshShow f(config(true));
  std::FILE* file = std::tmpfile();
  f.machine.trace.open(file, false);
  const int code = exit_code(run_show, f.show);
  EXPECT_EQ(code, 0);
  f.machine.trace.flush();
  std::string trace;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) trace += static_cast<char>(c);
  f.machine.trace.open(nullptr, false);
  std::fclose(file);
  const std::regex scene(R"re("event":"scene_(start|end)","scene":"([a-z_]+)","frame":(\d+))re");
  std::vector<std::string> names;
  std::vector<long> frames;
  for (std::sregex_iterator it(trace.begin(), trace.end(), scene), e; it != e; ++it) {
    names.push_back((*it)[2]);
    frames.push_back(std::stol((*it)[3]));
  }
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "closing");
  EXPECT_EQ(names.back(), "closing");
  EXPECT_EQ(frames.back() - frames[frames.size() - 2], 40 + 2101);
  // The exit after it: masks as saved at start, the timer at 18.2 Hz, text
  // mode and the card stopped.
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::end);
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_FALSE(f.pc.card->running());
  // The turned emblems, made at start-up below the mark, outlived every
  // scene's memory: the last is still the emblem as drawn.
  const std::uint8_t* emblem = EmblemPicture + kRixPixels;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(f.show.closing.EmblemFrames[255][42 * y + 1 + x], emblem[40 * y + x]);
}
