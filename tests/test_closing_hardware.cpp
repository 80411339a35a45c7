// The virtual PC as the closing scene drives it: palette colours reloaded in
// 44 bands per frame, each band timed by the interval timer restarted and
// latched as a stopwatch, and the keyboard port polled with every
// interrupt line masked.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/keyboard.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "vga_fixture.h"

namespace {

constexpr int kBands = 44;
constexpr int kColumns = 44;
constexpr std::uint16_t kBandClocks = 490;  // the stopwatch falls by 2 per clock

// Restarts channel 0 in mode 3 from 0xFFFF.
void restart_stopwatch(pc::Machine& m) {
  m.out_byte(pc::Pit::kControl, 0x36);
  m.out_byte(pc::Pit::kChannel0, 0xFF);
  m.out_byte(pc::Pit::kChannel0, 0xFF);
}

// Latches channel 0 and reads the count, low byte then high byte.
std::uint16_t latched_count(pc::Machine& m) {
  m.out_byte(pc::Pit::kControl, 0x00);
  const std::uint8_t low = m.in_byte(pc::Pit::kChannel0);
  return static_cast<std::uint16_t>(low | m.in_byte(pc::Pit::kChannel0) << 8);
}

// One frame of bands from the start of a retrace: band b sets colours
// 1..44 to (b, j, 63) for column j, then waits for the stopwatch. Returns
// when each colour's last byte went in.
using UploadTimes = std::array<std::array<pc::Nanos, kColumns>, kBands>;
UploadTimes run_bands(pc::Machine& m) {
  UploadTimes times{};
  for (int b = 0; b < kBands; ++b) {
    restart_stopwatch(m);
    m.out_byte(0x3C8, 1);
    for (int j = 0; j < kColumns; ++j) {
      m.out_byte(0x3C9, static_cast<std::uint8_t>(b));
      m.out_byte(0x3C9, static_cast<std::uint8_t>(j));
      m.out_byte(0x3C9, 63);
      times[b][j] = m.now();
    }
    while (0xFFFF - latched_count(m) < kBandClocks) m.idle_for_io();
  }
  return times;
}

// The band a frame pixel shows: the red component, back in 6 bits.
int band_of(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) >> 2); }

struct BandFixture : ::testing::Test {
  VgaMachine f{0x13};
  pc::Machine& m = f.machine;
  void SetUp() override {
    // Every row: 44 columns four pixels wide in colours 1..44.
    for (std::uint32_t y = 0; y < 200; ++y)
      for (std::uint32_t x = 0; x < 4 * kColumns; ++x) m.video_write(320 * y + 21 + x, 1 + x / 4);
  }
  // Start of row r's first scan line in the frame after the retrace that
  // began at `retrace`.
  pc::Nanos row_start(pc::Nanos retrace, int r) {
    const pc::DisplayTiming& t = f.vga().timing();
    const std::int64_t line = t.total_lines - t.retrace_start + t.lines_per_row * r;
    return retrace + pc::time_of_tick(line * t.dots_per_line, t.dot_hz);
  }
};

}  // namespace

TEST_F(BandFixture, EachBandShowsOnTheRowsScannedAfterItsUpload) {
  f.next_frame();  // to the start of a retrace
  run_bands(m);    // the frame before: colours 1..44 end at band 43
  f.next_frame();
  const pc::Nanos retrace = f.vga().last_retrace_start();
  const UploadTimes times = run_bands(m);
  const pc::Frame& frame = f.next_frame();
  for (int r = 0; r < 200; ++r)
    for (int j = 0; j < kColumns; ++j) {
      // The last band whose colour was in before the beam began the row.
      int expected = 43;
      for (int b = 0; b < kBands; ++b)
        if (times[b][j] < row_start(retrace, r)) expected = b;
      ASSERT_EQ(band_of(frame.active_at(21 + 4 * j, r)), expected) << "row " << r << ", column " << j;
      ASSERT_EQ(frame.active_at(24 + 4 * j, r), frame.active_at(21 + 4 * j, r));
    }
}

TEST_F(BandFixture, BandsLastAboutSixAndAHalfLinesFromTheRetrace) {
  f.next_frame();
  run_bands(m);
  f.next_frame();
  run_bands(m);
  const pc::Frame& frame = f.next_frame();
  // The first bands pass in the retrace and the blanking above the picture.
  EXPECT_LE(band_of(frame.active_at(21, 0)), 5);
  EXPECT_GE(band_of(frame.active_at(21, 0)), 4);
  // Then each band covers three or four rows of two scan lines, in order,
  // and band 43 stays to the bottom.
  std::array<int, kBands> rows{};
  int previous = 0;
  for (int r = 0; r < 200; ++r) {
    const int band = band_of(frame.active_at(21, r));
    ASSERT_GE(band, previous) << r;
    previous = band;
    ++rows[band];
  }
  for (int b = 6; b < 43; ++b) {
    EXPECT_GE(rows[b], 3) << b;
    EXPECT_LE(rows[b], 4) << b;
  }
  EXPECT_GT(rows[43], 60);
}

TEST(Stopwatch, RestartedChannelFallsByTwoPerClockFromFFFE) {
  FreshMachine f;
  pc::Machine& m = f.machine;
  m.out_byte(pc::PicPair::kPrimaryData, 0xFF);  // no interrupt may disturb it
  for (int restart = 0; restart < 3; ++restart) {
    restart_stopwatch(m);
    const std::int64_t loaded = pc::ticks_at(m.now(), pc::Pit::kInputHz) + 1;
    for (int i = 0; i < 5; ++i) {
      const std::uint16_t count = latched_count(m);
      // The latch was taken by the control byte, 3 port accesses ago.
      const std::int64_t elapsed = pc::ticks_at(m.now() - 2 * pc::Machine::kIoTime, pc::Pit::kInputHz) - loaded;
      EXPECT_EQ(count, 0xFFFE - 2 * elapsed) << restart << "," << i;
      m.advance_to(m.now() + 37'000);
    }
  }
  EXPECT_EQ(m.pic.requests(0) & 1, 0);  // never ran out
}

TEST(Stopwatch, ABandWaitLastsTwoHundredFortyFiveClocks) {
  FreshMachine f;
  pc::Machine& m = f.machine;
  for (int band = 0; band < 10; ++band) {
    restart_stopwatch(m);
    const std::int64_t start = pc::ticks_at(m.now(), pc::Pit::kInputHz);
    while (0xFFFF - latched_count(m) < kBandClocks) m.idle_for_io();
    const std::int64_t clocks = pc::ticks_at(m.now(), pc::Pit::kInputHz) - start;
    // 245 clocks and the loading clock, plus at most one pass of the loop.
    EXPECT_GE(clocks, 246);
    EXPECT_LE(clocks, 246 + 6);
  }
}

namespace {

struct KeyboardHandler {
  pc::Machine& m;
  int interrupts = 0;
};
void count_keyboard_interrupt(KeyboardHandler& h) {
  ++h.interrupts;
  h.m.in_byte(pc::Keyboard::kDataPort);
  h.m.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
}

}  // namespace

TEST(KeyboardPolling, CodesAreReadableFromPort60WithEveryLineMasked) {
  FreshMachine f;
  pc::Machine& m = f.machine;
  KeyboardHandler handler{m};
  m.extender.set_irq_vector(1, pc::irq_handler<count_keyboard_interrupt>(handler));
  m.enable_interrupts();
  m.out_byte(pc::PicPair::kPrimaryData, 0xFF);
  m.out_byte(pc::PicPair::kSecondaryData, 0xFF);
  const pc::Nanos t = m.now() + 50'000'000;
  m.keyboard.schedule(t, 0x1E);                      // a key
  m.keyboard.schedule(t + 30'000'000, 0x9E);         // its release
  m.keyboard.schedule(t + 60'000'000, pc::Keyboard::kEscPress);
  m.advance_to(t + 1'000'000);
  EXPECT_EQ(m.in_byte(pc::Keyboard::kDataPort), 0x1E);
  m.advance_to(t + 40'000'000);
  // The release stays in the port, read after read.
  EXPECT_EQ(m.in_byte(pc::Keyboard::kDataPort), 0x9E);
  EXPECT_EQ(m.in_byte(pc::Keyboard::kDataPort), 0x9E);
  m.advance_to(t + 70'000'000);
  EXPECT_EQ(m.in_byte(pc::Keyboard::kDataPort), pc::Keyboard::kEscPress);
  EXPECT_EQ(handler.interrupts, 0);
  // The request waits at the controller: unmasked, it is taken at the
  // next instruction boundary the machine models, its next port access.
  EXPECT_NE(m.pic.requests(0) & 0x02, 0);
  m.out_byte(pc::PicPair::kPrimaryData, 0xB8);
  m.idle_for_io();
  EXPECT_EQ(handler.interrupts, 1);
}
