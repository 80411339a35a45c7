// The VGA adapter model: memory layouts, DAC, attribute controller, CRTC
// timing and the scan-line accurate picture.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "vga/adapter/ports.h"
#include "vga/palette.h"
#include "vga/registers.h"
#include "vga_fixture.h"

namespace {

constexpr std::uint32_t rgb6(int r, int g, int b) {
  return static_cast<std::uint32_t>((((r << 2) | (r >> 4)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 2) | (b >> 4)));
}

// Time at which scan line `line` of the frame after the next retrace begins.
pc::Nanos line_time_after_retrace(VgaMachine& f, int line) {
  wait_retrace(f.machine);
  const pc::DisplayTiming& t = f.vga().timing();
  const std::int64_t dots = static_cast<std::int64_t>(t.total_lines - t.retrace_start + line) * t.dots_per_line;
  return f.vga().last_retrace_start() + dots * pc::kNanosPerSecond / t.dot_hz;
}

}  // namespace

TEST(VgaMemory, Chain4PutsPixelXOnPlaneXMod4AtTheWholeAddress) {
  VgaMachine f(0x13);
  f.machine.video_write(320 * 10 + 7, 0x55);
  EXPECT_EQ(f.vga().memory.plane_byte(3, 320 * 10 + 4), 0x55);
  EXPECT_EQ(f.vga().memory.plane_byte(0, 320 * 10 + 4), 0);
  EXPECT_EQ(f.machine.video_read(320 * 10 + 7), 0x55);
  // The map mask still gates chain-4 writes.
  f.machine.out_word(0x3C4, 0x0702);
  f.machine.video_write(3, 9);
  EXPECT_EQ(f.machine.video_read(3), 0);
  f.machine.video_write(2, 9);
  EXPECT_EQ(f.machine.video_read(2), 9);
}

TEST(VgaMemory, UnchainedWritesEveryPlaneInTheMapMaskAndReadsTheSelectedOne) {
  VgaMachine f(0x13);
  program_unchained_320x240(f.machine);
  f.machine.out_word(0x3C4, 0x0F02);
  f.machine.video_write(100, 0xAB);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(f.vga().memory.plane_byte(p, 100), 0xAB) << p;
  f.machine.out_word(0x3C4, 0x0402);
  f.machine.video_write(100, 0x11);
  const std::uint8_t expected[4] = {0xAB, 0xAB, 0x11, 0xAB};
  for (int p = 0; p < 4; ++p) {
    f.machine.out_word(0x3CE, static_cast<std::uint16_t>(p << 8 | 0x04));
    EXPECT_EQ(f.machine.video_read(100), expected[p]) << p;
  }
}

TEST(VgaMemory, PlanarSetResetWithBitMaskKeepsTheOtherPixelsThroughTheLatches) {
  VgaMachine f(0x0D);
  // Plane 0 holds a pattern; set one pixel in plane 2 as the text pages do.
  f.machine.out_word(0x3C4, 0x0102);
  f.machine.video_write(40, 0xF0);
  set_write_planes(f.machine, 4, 4);
  set_bit_mask(f.machine, 0x80 >> 3);
  f.machine.video_read(40);
  f.machine.video_write(40, 0xFF);
  EXPECT_EQ(f.vga().memory.plane_byte(0, 40), 0xF0);
  EXPECT_EQ(f.vga().memory.plane_byte(2, 40), 0x10);
  // A second pixel in the same byte keeps the first.
  set_bit_mask(f.machine, 0x01);
  f.machine.video_read(40);
  f.machine.video_write(40, 0);
  EXPECT_EQ(f.vga().memory.plane_byte(2, 40), 0x11);
  // Clearing a plane: set/reset 0 with a full bit mask.
  set_write_planes(f.machine, 4, 0);
  set_bit_mask(f.machine, 0xFF);
  f.machine.video_write(40, 0xFF);
  EXPECT_EQ(f.vga().memory.plane_byte(2, 40), 0x00);
  EXPECT_EQ(f.vga().memory.plane_byte(0, 40), 0xF0);
  // Without set/reset the CPU byte goes to every plane in the map mask.
  set_write_planes(f.machine, 0, 0);
  f.machine.out_word(0x3C4, 0x0C02);
  f.machine.video_write(41, 0x3C);
  EXPECT_EQ(f.vga().memory.plane_byte(2, 41), 0x3C);
  EXPECT_EQ(f.vga().memory.plane_byte(3, 41), 0x3C);
  EXPECT_EQ(f.vga().memory.plane_byte(1, 41), 0x00);
}

// One planar write in mode 0x0D after a read: the read loads all four
// latches, the write combines set/reset, the CPU byte and the latches under
// the bit mask in the planes of the map mask. Offset 40 holds
// {0F, 33, 81, C3} in planes 0..3, offset 8040 {F0, CC, 7E, 3C}.
struct PlanarWriteCase {
  const char* name;
  std::uint32_t read_offset;  // where the latches are loaded
  std::uint8_t map_mask, enable_set_reset, set_reset, bit_mask, cpu;
  std::array<std::uint8_t, 4> planes;  // offset 8040 afterwards
};

void PrintTo(const PlanarWriteCase& c, std::ostream* os) { *os << c.name; }

class PlanarWriteTest : public testing::TestWithParam<PlanarWriteCase> {};

TEST_P(PlanarWriteTest, CombinesSetResetCpuByteAndLatchesUnderTheBitMask) {
  const PlanarWriteCase& c = GetParam();
  VgaMachine f(0x0D);
  const std::uint8_t latched[4] = {0x0F, 0x33, 0x81, 0xC3}, written[4] = {0xF0, 0xCC, 0x7E, 0x3C};
  for (int p = 0; p < 4; ++p) {
    f.vga().memory.poke(p, 40, latched[p]);
    f.vga().memory.poke(p, 8040, written[p]);
  }
  set_write_planes(f.machine, c.enable_set_reset, c.set_reset);
  f.machine.out_word(0x3C4, static_cast<std::uint16_t>(c.map_mask << 8 | 0x02));
  set_bit_mask(f.machine, c.bit_mask);
  f.machine.video_read(c.read_offset);
  f.machine.video_write(8040, c.cpu);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(f.vga().memory.plane_byte(p, 8040), c.planes[p]) << "plane " << p;
  EXPECT_EQ(f.vga().memory.plane_byte(3, 40), 0xC3);
}

INSTANTIATE_TEST_SUITE_P(
    WriteMode0, PlanarWriteTest,
    testing::Values(
        PlanarWriteCase{"set_reset_sets_one_pixel_of_plane_2", 8040, 0x04, 0x04, 0x04, 0x80, 0x00, {0xF0, 0xCC, 0xFE, 0x3C}},
        PlanarWriteCase{"set_reset_zero_clears_a_plane_whatever_the_byte", 8040, 0x04, 0x04, 0x00, 0xFF, 0xFF,
                        {0xF0, 0xCC, 0x00, 0x3C}},
        PlanarWriteCase{"set_reset_sets_one_pixel_of_plane_3", 8040, 0x08, 0x08, 0x08, 0x01, 0x00, {0xF0, 0xCC, 0x7E, 0x3D}},
        PlanarWriteCase{"planes_outside_enable_take_the_cpu_byte", 8040, 0x0C, 0x04, 0x04, 0xFF, 0x5A,
                        {0xF0, 0xCC, 0xFF, 0x5A}},
        PlanarWriteCase{"set_reset_value_without_enable_is_ignored", 8040, 0x08, 0x00, 0x08, 0xFF, 0x21,
                        {0xF0, 0xCC, 0x7E, 0x21}},
        PlanarWriteCase{"plain_byte_to_two_planes", 8040, 0x0C, 0x00, 0x00, 0xFF, 0x99, {0xF0, 0xCC, 0x99, 0x99}},
        // The pixels the bit mask keeps come from the latches, loaded by the
        // last read wherever it was, not from the address written.
        PlanarWriteCase{"latches_come_from_the_last_read", 40, 0x08, 0x08, 0x08, 0x10, 0x00, {0xF0, 0xCC, 0x7E, 0xD3}},
        PlanarWriteCase{"bit_mask_zero_writes_the_latches_back", 40, 0x0F, 0x00, 0x00, 0x00, 0xFF,
                        {0x0F, 0x33, 0x81, 0xC3}}),
    [](const auto& info) { return info.param.name; });

TEST(VgaPicture, PlanarPagesFlipByTheStartAddress) {
  VgaMachine f(0x0D);
  reset_attribute_palette(f.machine);
  set_colour(f.machine, 1, 0, 63, 0);
  set_colour(f.machine, 8, 63, 0, 0);
  f.vga().memory.poke(0, 0, 0x80);     // page 0, pixel (0, 0): colour 1
  f.vga().memory.poke(3, 8000, 0x40);  // page 1, pixel (1, 0): colour 8
  set_start_address(f.machine, 8000);
  f.next_frame();  // the start address is taken at the start of a frame
  const pc::Frame& second = f.next_frame();
  EXPECT_EQ(second.active_at(0, 0), rgb6(0, 0, 0));
  EXPECT_EQ(second.active_at(1, 0), rgb6(63, 0, 0));
  set_start_address(f.machine, 0);
  f.next_frame();
  const pc::Frame& first = f.next_frame();
  EXPECT_EQ(first.active_at(0, 0), rgb6(0, 63, 0));
  EXPECT_EQ(first.active_at(1, 0), rgb6(0, 0, 0));
}

TEST(VgaMemory, PlanarPixelsShowThroughTheAttributePalette) {
  VgaMachine f(0x0D);
  reset_attribute_palette(f.machine);
  set_colour(f.machine, 5, 63, 0, 0);
  set_write_planes(f.machine, 0x0F, 5);  // colour 5 = planes 0 and 2
  set_bit_mask(f.machine, 0x80);
  f.machine.video_read(0);
  f.machine.video_write(0, 0);
  f.next_frame();  // rows scanned before the write still show the old memory
  const pc::Frame& frame = f.next_frame();
  EXPECT_EQ(frame.active_width, 320);
  EXPECT_EQ(frame.active_height, 200);
  EXPECT_EQ(frame.active_at(0, 0), rgb6(63, 0, 0));
  EXPECT_EQ(frame.active_at(1, 0), rgb6(0, 0, 0));
}

TEST(VgaMemory, BlockCopiesMatchByteWritesWhateverTheRegisters) {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  struct Setup {
    bool unchained;
    std::vector<std::uint16_t> registers;  // index in the low byte
  };
  // Plain chain-4, a partial map mask, set/reset with and without a bit
  // mask, and the same unchained.
  const Setup setups[] = {{false, {}},
                          {false, {0x0502}},
                          {false, {0x0F01, 0x0A00, 0x3C08}},
                          {false, {0x0F01, 0x0A00}},
                          {true, {0x0F02}},
                          {true, {0x0602}},
                          {true, {0x0F02, 0x0F01, 0x0A00, 0x3C08}},
                          {true, {0x0C02, 0x0501, 0x0F00}}};
  for (const Setup& setup : setups) {
    VgaMachine blocks(0x13), singles(0x13);
    for (VgaMachine* f : {&blocks, &singles}) {
      if (setup.unchained) program_unchained_320x240(f->machine);
      for (std::uint16_t r : setup.registers) f->machine.out_word((r & 0xFF) == 0x02 ? 0x3C4 : 0x3CE, r);
    }
    blocks.machine.video_write_block(123, bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      singles.machine.video_write(static_cast<std::uint32_t>(123 + i), bytes[i]);
    for (std::uint32_t a = 0; a < 1200; ++a)
      for (int p = 0; p < 4; ++p)
        ASSERT_EQ(blocks.vga().memory.plane_byte(p, a), singles.vga().memory.plane_byte(p, a)) << a << " " << p;
  }
}

TEST(VgaMemory, OffsetsPastTheWindowAreIgnored) {
  VgaMachine f(0x13);
  f.machine.video_write(0x10000, 1);
  EXPECT_EQ(f.machine.video_read(0x10000), 0xFF);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  f.machine.video_write_block(0xFFFE, bytes, 4);
  EXPECT_EQ(f.machine.video_read(0xFFFF), 2);
  EXPECT_EQ(f.machine.video_read(0), 0);
}

TEST(VgaDac, WriteAndReadBackAdvanceAfterEveryThirdComponent) {
  VgaMachine f(0x13);
  f.machine.out_byte(0x3C8, 254);
  const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (std::uint8_t v : data) f.machine.out_byte(0x3C9, v);
  // 254, 255, then the index wraps to 0.
  EXPECT_EQ(f.vga().dac.component(254, 0), 1);
  EXPECT_EQ(f.vga().dac.component(255, 2), 6);
  EXPECT_EQ(f.vga().dac.component(0, 1), 8);
  f.machine.out_byte(0x3C7, 255);
  EXPECT_EQ(f.machine.in_byte(0x3C7), 3);
  std::uint8_t back[6];
  for (std::uint8_t& b : back) b = f.machine.in_byte(0x3C9);
  const std::uint8_t expected[] = {4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], expected[i]) << i;
  // Only six bits count, and a colour changes only with its third byte.
  f.machine.out_byte(0x3C8, 10);
  f.machine.out_byte(0x3C9, 0xFF);
  f.machine.out_byte(0x3C9, 0x40);
  EXPECT_EQ(f.vga().dac.component(10, 0), 21);  // the default colour stays
  f.machine.out_byte(0x3C9, 0x41);
  EXPECT_EQ(f.vga().dac.component(10, 0), 63);
  EXPECT_EQ(f.vga().dac.component(10, 1), 0);
  EXPECT_EQ(f.vga().dac.component(10, 2), 1);
  EXPECT_EQ(f.machine.in_byte(0x3C7), 0);
  EXPECT_EQ(f.machine.in_byte(0x3C8), 11);
}

TEST(VgaAttribute, ReadingInputStatusResetsTheIndexDataFlipFlop) {
  VgaMachine f(0x13);
  f.machine.out_byte(0x3C0, 0x31);  // left waiting for data
  set_overscan(f.machine, 42);  // reads 0x3DA first, so this lands right
  EXPECT_EQ(f.vga().attribute.overscan(), 42);
  EXPECT_TRUE(f.vga().attribute.display_on());
  f.machine.in_byte(0x3DA);
  f.machine.out_byte(0x3C0, 0x03);
  EXPECT_FALSE(f.vga().attribute.display_on());
  f.machine.out_byte(0x3C0, 0x09);
  f.machine.out_byte(0x3C0, 0x20);
  EXPECT_TRUE(f.vga().attribute.display_on());
  f.machine.in_byte(0x3DA);
  f.machine.out_byte(0x3C0, 0x03);
  EXPECT_EQ(f.machine.in_byte(0x3C1), 0x09);
}

TEST(VgaTiming, FrameRatesComeFromTheRegisters) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    bool unchained;
    std::uint8_t misc;  // miscellaneous output to write, or 0
    double hz;
    int lines;
    int rows;
  };
  // The 320 x 240 set's vertical total 0x20D gives 527 lines; text mode
  // runs 9-dot characters on the 28 MHz clock; clock select bits 2-3 = 1
  // put mode 0x13 on that clock.
  const Case cases[] = {{"mode 0x13", 0x13, false, 0, 70.086, 400, 200},
                        {"mode 0x0D", 0x0D, false, 0, 70.086, 400, 200},
                        {"320 x 240", 0x13, true, 0, 59.713, 480, 240},
                        {"mode 3", 0x03, false, 0, 70.087, 400, 200},
                        {"0x13 at 28 MHz", 0x13, false, 0x67, 78.849, 400, 200}};
  for (const Case& c : cases) {
    VgaMachine f(c.mode);
    if (c.unchained) program_unchained_320x240(f.machine);
    if (c.misc != 0) f.machine.out_byte(0x3C2, c.misc);
    wait_retrace(f.machine);
    const pc::Nanos first = f.machine.now();
    for (int i = 0; i < 60; ++i) wait_retrace(f.machine);
    const double hz = 60.0 * 1e9 / static_cast<double>(f.machine.now() - first);
    EXPECT_NEAR(hz, c.hz, 0.01) << c.name;
    EXPECT_NEAR(f.vga().timing().frame_hz(), c.hz, 0.01) << c.name;
    EXPECT_EQ(f.vga().timing().display_lines, c.lines) << c.name;
    EXPECT_EQ(f.next_frame().active_height, c.rows) << c.name;
  }
}

TEST(VgaTiming, A525LineVerticalTotalRunsAt5994Hz) {
  VgaMachine f(0x13);
  program_unchained_320x240(f.machine);
  f.machine.out_word(0x3D4, 0x2C11);  // unprotect, as the set leaves registers 0..7 protected
  f.machine.out_word(0x3D4, 0x0B06);
  EXPECT_NEAR(f.vga().timing().frame_hz(), 59.94, 0.01);
}

TEST(VgaTiming, RetraceBitFollowsTheRetraceLinesAndCountsRetraces) {
  VgaMachine f(0x13);
  wait_retrace(f.machine);
  const pc::Nanos start = f.machine.now();
  const std::uint64_t retraces = f.machine.retraces();
  EXPECT_LE(start - f.vga().last_retrace_start(), 2000);
  while (f.machine.in_byte(0x3DA) & 0x08) f.machine.idle_until_event();
  // Two lines of 800 dots at 25.175 MHz.
  EXPECT_NEAR(static_cast<double>(f.machine.now() - start), 2 * 800 * 1e9 / 25.175e6, 1500);
  for (int i = 0; i < 10; ++i) wait_retrace(f.machine);
  EXPECT_EQ(f.machine.retraces() - retraces, 10u);
}

TEST(VgaTiming, CrtcProtectBitGuardsTheTimingRegisters) {
  VgaMachine f(0x13);
  f.machine.out_word(0x3D4, 0x0006);  // protected: ignored
  EXPECT_NEAR(f.vga().timing().frame_hz(), 70.086, 0.01);
  f.machine.out_byte(0x3D4, 0x11);
  f.machine.out_byte(0x3D5, 0x0E);
  f.machine.out_word(0x3D4, 0x0006);
  EXPECT_GT(f.vga().timing().frame_hz(), 100.0);
}

TEST(VgaPicture, StartAddressScrollsTheUnchainedScreen) {
  VgaMachine f(0x13);
  program_unchained_320x240(f.machine);
  set_colour(f.machine, 9, 0, 63, 0);
  f.machine.out_word(0x3C4, 0x0F02);
  for (int x = 0; x < 80; ++x) f.machine.video_write(80 * 300 + x, 9);  // line 300
  set_start_address(f.machine, 80 * 240);
  f.next_frame();  // the start address is taken at the start of a frame
  const pc::Frame& frame = f.next_frame();
  EXPECT_EQ(frame.active_at(0, 59), 0u);
  EXPECT_EQ(frame.active_at(0, 60), rgb6(0, 63, 0));
  EXPECT_EQ(frame.active_at(319, 60), rgb6(0, 63, 0));
  EXPECT_EQ(frame.active_at(0, 61), 0u);
}

// Frames alternate between two pictures, and a row the registers and memory
// leave as it was is not drawn again: a change made once the picture has
// settled must show in both frames that follow.
struct SettledChangeCase {
  const char* name;
  std::uint8_t mode;
  void (*prepare)(pc::Machine&);
  void (*change)(pc::Machine&);
  int x, y;  // in the active area; -1 is the border before it
  std::uint32_t expected;
};

class SettledChangeTest : public testing::TestWithParam<SettledChangeCase> {};

TEST_P(SettledChangeTest, ShowsInBothFramesThatFollow) {
  const SettledChangeCase& c = GetParam();
  VgaMachine f(c.mode);
  c.prepare(f.machine);
  for (int i = 0; i < 3; ++i) f.next_frame();
  c.change(f.machine);
  f.next_frame();  // rows scanned before the change still show the old state
  for (int i = 0; i < 2; ++i) {
    const pc::Frame& frame = f.next_frame();
    EXPECT_EQ(frame.at(frame.active_x + c.x, frame.active_y + c.y), c.expected) << "frame " << i;
  }
}

void no_preparation(pc::Machine&) {}

INSTANTIATE_TEST_SUITE_P(
    VgaPicture, SettledChangeTest,
    testing::Values(
        SettledChangeCase{"Chain4StoreAtTheEndOfARow", 0x13, [](pc::Machine& m) { set_colour(m, 7, 63, 0, 0); },
                          [](pc::Machine& m) { m.video_write(320 * 150 + 317, 7); }, 317, 150, rgb6(63, 0, 0)},
        SettledChangeCase{"PlanarSetResetBlock", 0x0D,
                          [](pc::Machine& m) {
                            reset_attribute_palette(m);
                            set_colour(m, 5, 0, 63, 0);
                          },
                          [](pc::Machine& m) {
                            static constexpr std::uint8_t kAny[40] = {};
                            set_write_planes(m, 0x0F, 5);
                            m.video_write_block(40 * 120, kAny, sizeof kAny);
                          },
                          100, 120, rgb6(0, 63, 0)},
        SettledChangeCase{"DacColour", 0x13, no_preparation, [](pc::Machine& m) { set_colour(m, 0, 0, 0, 63); }, 10,
                          10, rgb6(0, 0, 63)},
        SettledChangeCase{"AttributePaletteRegister", 0x0D,
                          [](pc::Machine& m) {
                            reset_attribute_palette(m);
                            set_colour(m, 9, 63, 63, 0);
                          },
                          [](pc::Machine& m) { set_attribute_register(m, 0, 9); }, 10, 10, rgb6(63, 63, 0)},
        SettledChangeCase{"PelMask", 0x13,
                          [](pc::Machine& m) {
                            set_colour(m, 1, 0, 63, 63);
                            m.video_write(320 * 50 + 20, 3);
                          },
                          [](pc::Machine& m) { m.out_byte(0x3C6, 0x01); }, 20, 50, rgb6(0, 63, 63)},
        SettledChangeCase{"OverscanAboveThePicture", 0x13, [](pc::Machine& m) { set_colour(m, 200, 10, 20, 30); },
                          [](pc::Machine& m) { set_overscan(m, 200); }, -1, -1, rgb6(10, 20, 30)}),
    [](const testing::TestParamInfo<SettledChangeCase>& info) { return std::string(info.param.name); });

TEST(VgaPicture, OverscanColourFillsTheBorder) {
  VgaMachine f(0x13);
  set_colour(f.machine, 200, 10, 20, 30);
  set_overscan(f.machine, 200);
  f.next_frame();
  const pc::Frame& frame = f.next_frame();
  EXPECT_EQ(frame.width, 320 + 2 * pc::Vga::kBorder);
  EXPECT_EQ(frame.at(0, 0), rgb6(10, 20, 30));
  EXPECT_EQ(frame.at(frame.width - 1, frame.height - 1), rgb6(10, 20, 30));
  EXPECT_EQ(frame.at(0, frame.active_y + 50), rgb6(10, 20, 30));
  EXPECT_EQ(frame.active_at(0, 50), 0u);
}

TEST(VgaPicture, DacChangeHalfWayDownShowsFromTheNextRow) {
  VgaMachine f(0x13);
  for (std::uint32_t i = 0; i < 64000; ++i) f.machine.video_write(i, 1);
  set_colour(f.machine, 1, 63, 0, 0);
  // Half way through scan line 200 (row 100 of the double-scanned picture).
  const pc::Nanos at = line_time_after_retrace(f, 200) + 10'000;
  f.machine.advance_to(at);
  set_colour(f.machine, 1, 0, 0, 63);
  const pc::Frame& frame = f.next_frame();
  EXPECT_EQ(frame.active_at(5, 100), rgb6(63, 0, 0));
  EXPECT_EQ(frame.active_at(5, 101), rgb6(0, 0, 63));
  EXPECT_EQ(frame.active_at(5, 199), rgb6(0, 0, 63));
  // The next frame is all the new colour.
  EXPECT_EQ(f.next_frame().active_at(5, 0), rgb6(0, 0, 63));
}

// Off, drawing sends no frame; turned back on, in the middle of a frame or
// in the retrace, the frame then in progress stays in too, and the first
// out, at the second retrace after, is whole.
TEST(VgaPicture, WithoutDrawingNoFrameLeavesUntilOneIsDrawnWhole) {
  for (const int line : {200, -1}) {  // -1: just after the retrace began
    VgaMachine f(0x13);
    for (std::uint32_t i = 0; i < 64000; ++i) f.machine.video_write(i, 1);
    set_colour(f.machine, 1, 63, 0, 0);
    std::vector<std::uint64_t> sent;
    std::vector<std::uint32_t> top_left;
    f.vga().frame_sink = [&](const pc::Frame& frame) {
      sent.push_back(frame.number);
      top_left.push_back(frame.active_at(0, 0));
    };
    f.vga().drawing = false;
    f.next_frame();
    f.next_frame();
    if (line >= 0) {
      f.machine.advance_to(line_time_after_retrace(f, line));
    } else {
      wait_retrace(f.machine);
    }
    EXPECT_TRUE(sent.empty()) << "line " << line;
    f.vga().drawing = true;
    const std::uint64_t second = f.machine.retraces() + 2;
    f.next_frame();
    f.next_frame();
    f.next_frame();
    EXPECT_EQ(sent, (std::vector<std::uint64_t>{second, second + 1})) << "line " << line;
    EXPECT_EQ(top_left, (std::vector<std::uint32_t>{rgb6(63, 0, 0), rgb6(63, 0, 0)})) << "line " << line;
  }
}

// A palette upload as one string output lands colour by colour at the same
// times as byte writes: in the middle of the picture, and across the
// retrace that ends a frame.
TEST(VgaPicture, PaletteStringsShowAsByteWritesDo) {
  std::vector<std::uint8_t> screen(64000), palette(768);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 5) % 64);
  for (int line : {100, 400}) {
    VgaMachine strings(0x13), bytes(0x13);
    for (VgaMachine* f : {&strings, &bytes}) {
      f->machine.video_write_block(0, screen.data(), screen.size());
      f->machine.advance_to(line_time_after_retrace(*f, line));
      f->machine.out_byte(0x3C8, 0);
    }
    strings.machine.out_bytes(0x3C9, palette.data(), palette.size());
    for (std::uint8_t b : palette) bytes.machine.out_byte(0x3C9, b);
    EXPECT_EQ(strings.machine.now(), bytes.machine.now()) << line;
    EXPECT_EQ(strings.machine.retraces(), bytes.machine.retraces()) << line;
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(strings.next_frame().pixels, bytes.next_frame().pixels) << "line " << line << ", frame " << i;
  }
}

TEST(VgaBios, ModeSetsClearMemoryAndLoadDefaults) {
  VgaMachine f(0x13);
  f.machine.video_write(5, 7);
  set_colour(f.machine, 15, 1, 2, 3);
  f.machine.set_video_mode(0x13);
  EXPECT_EQ(f.machine.video_read(5), 0);
  EXPECT_EQ(f.vga().dac.rgb(15), rgb6(63, 63, 63));
  EXPECT_EQ(f.vga().dac.rgb(16 + 15), rgb6(63, 63, 63));
  f.machine.set_video_mode(0x0D);
  EXPECT_FALSE(f.vga().sequencer.chain4());
  EXPECT_EQ(f.vga().dac.rgb(63), rgb6(63, 63, 63));
  f.machine.set_video_mode(0x03);
  f.machine.video_write(5, 7);  // text mode maps no memory at 0xA0000
  EXPECT_EQ(f.machine.video_read(5), 0xFF);
  f.machine.set_video_mode(0x42);  // unknown: ignored
  EXPECT_FALSE(f.vga().graphics.graphics());
}

TEST(VgaBios, UnknownPortsAndRegistersAreIgnored) {
  VgaMachine f(0x13);
  f.machine.out_word(0x3C4, 0x1234);
  f.machine.out_word(0x3CE, 0x5678);
  f.machine.out_word(0x3D4, 0x9A7F);
  f.machine.out_byte(0x3C0, 0x1F);
  f.machine.out_byte(0x3C0, 0x55);
  f.machine.out_byte(0x3CA, 1);
  EXPECT_EQ(f.machine.in_byte(0x3D5), 0xFF);
  EXPECT_NEAR(f.next_frame().time > 0 ? f.vga().timing().frame_hz() : 0, 70.086, 0.01);
}

TEST(VgaRobustness, RandomRegisterValuesNeverStopTheBeamOrReachPastMemory) {
  VgaMachine f(0x13);
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t r = next();
    switch (r % 8) {
      case 0: f.machine.video_write(next() & 0x1FFFF, static_cast<std::uint8_t>(next())); break;
      case 1: f.machine.video_read(next() & 0x1FFFF); break;
      case 2: f.machine.idle_until_event(); break;
      case 3: f.machine.in_byte(static_cast<std::uint16_t>(0x3C0 + next() % 27)); break;
      default: f.machine.out_byte(static_cast<std::uint16_t>(0x3C0 + next() % 27), static_cast<std::uint8_t>(next()));
    }
  }
  // Every CRTC, sequencer and graphics register at its extremes.
  f.machine.out_word(0x3D4, 0x0011);
  for (const std::uint16_t index_port : {0x3D4, 0x3C4, 0x3CE})
    for (std::uint8_t reg = 0; reg < 0x19; ++reg)
      for (const std::uint8_t value : {0x00, 0xFF}) {
        f.machine.out_byte(index_port, reg);
        f.machine.out_byte(static_cast<std::uint16_t>(index_port + 1), value);
        f.next_frame();
      }
  const std::uint64_t before = f.machine.retraces();
  for (int i = 0; i < 3; ++i) f.next_frame();
  EXPECT_EQ(f.machine.retraces(), before + 3);
  f.machine.set_video_mode(0x13);
  EXPECT_NEAR(f.vga().timing().frame_hz(), 70.086, 0.01);
}
