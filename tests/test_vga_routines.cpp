// The VGA routines: palette mixing and upload, retrace waits, border,
// attribute palette, planar set-up, start address, blank_screen.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "shell/show.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/registers.h"
#include "vga_fixture.h"

// Each component is a*k/64 + b*(64-k)/64 with both products truncated before adding. For example,
// 40, 20 at k = 16 gives 640/64 = 10 plus 960/64 = 15, so 25.
TEST(MixPalette, TruncatesEachProductSeparately) {
  // A = 63, B = 0: 0 at k = 0, 31 at 32, 62 at 63, 63 at 64; A = B = 1 at
  // k = 32 gives 0.
  struct Case {
    std::uint8_t a, b;
    int k;
    std::uint8_t expected;
  };
  const Case cases[] = {{63, 0, 0, 0}, {63, 0, 32, 31}, {63, 0, 63, 62}, {63, 0, 64, 63},
                        {1, 1, 32, 0}, {0, 63, 0, 63},  {40, 20, 16, 25}, {63, 63, 1, 62}};
  for (const Case& c : cases) {
    // Only the middle byte of the single three-byte colour is checked. All three components carry
    // the same operands.
    std::array<std::uint8_t, 3> a{c.a, c.a, c.a}, b{c.b, c.b, c.b}, out{};
    mix_palette(out.data(), a.data(), b.data(), 1, c.k);
    EXPECT_EQ(out[1], c.expected) << int{c.a} << " " << int{c.b} << " k=" << c.k;
  }
}

TEST(MixPalette, EndWeightsReproduceTheOperandsAndVariantsRepeatTheColour) {
  // 765 bytes are 255 colours of three bytes each. The 0xEE fill shows any byte the mix leaves
  // unwritten.
  std::vector<std::uint8_t> a(765), b(765), out(765, 0xEE);
  for (int i = 0; i < 765; ++i) {
    a[i] = static_cast<std::uint8_t>(i * 7 % 64);
    b[i] = static_cast<std::uint8_t>(i * 13 % 64);
  }
  // k = 64 takes all of the first operand and k = 0 all of the second.
  mix_palette(out.data(), a.data(), b.data(), 255, 64);
  EXPECT_EQ(out, a);
  mix_palette(out.data(), a.data(), b.data(), 255, 0);
  EXPECT_EQ(out, b);
  const std::uint8_t q[3] = {63, 32, 0};
  std::vector<std::uint8_t> repeated(765);
  for (int i = 0; i < 765; ++i) repeated[i] = q[i % 3];
  std::vector<std::uint8_t> expected(765);
  // A single colour mixed into a palette must match mixing with a palette holding that colour in
  // every entry, on either side of the mix.
  mix_palette(expected.data(), a.data(), repeated.data(), 255, 20);
  mix_palette_colour(out.data(), a.data(), q, 255, 20);
  EXPECT_EQ(out, expected);
  mix_palette(expected.data(), repeated.data(), b.data(), 255, 20);
  mix_colour_palette(out.data(), q, b.data(), 255, 20);
  EXPECT_EQ(out, expected);
  // Only 3n bytes are touched.
  std::vector<std::uint8_t> small(6, 0xEE);
  mix_palette(small.data(), a.data(), b.data(), 1, 10);
  EXPECT_EQ(small[3], 0xEE);
}

TEST(PaletteUpload, SetPaletteSetColourAndBlackPalette) {
  VgaMachine f(0x13);
  const std::uint8_t colours[6] = {1, 2, 3, 4, 5, 6};
  // Two colours starting at index 100, so index 101 takes bytes 4, 5, 6.
  set_palette(f.machine, 100, 2, colours);
  EXPECT_EQ(f.vga().dac.component(100, 0), 1);
  EXPECT_EQ(f.vga().dac.component(101, 2), 6);
  set_colour(f.machine, 7, 10, 20, 30);
  EXPECT_EQ(f.vga().dac.component(7, 1), 20);
  black_palette(f.machine);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(f.vga().dac.rgb(i), 0u) << i;
}

TEST(WaitRetrace, InsideARetraceWaitsForTheNextOne) {
  VgaMachine f(0x13);
  // The first wait ends at a retrace start. A second wait made while still inside that retrace
  // must last a whole frame, not return at once.
  wait_retrace(f.machine);
  const pc::Nanos first = f.machine.now();
  ASSERT_TRUE(f.vga().in_retrace());
  wait_retrace(f.machine);
  const double frame_ns = 1e9 / f.vga().timing().frame_hz();
  EXPECT_NEAR(static_cast<double>(f.machine.now() - first), frame_ns, 3000);
  EXPECT_LE(f.machine.now() - f.vga().last_retrace_start(), 2000);
}

TEST(VgaRegisterRoutines, ProgramTheirRegisters) {
  VgaMachine f(0x0D);
  set_write_planes(f.machine, 0x0A, 0x05);
  EXPECT_EQ(f.vga().sequencer.map_mask(), 0x0A);
  EXPECT_EQ(f.vga().graphics.enable_set_reset(), 0x0A);
  EXPECT_EQ(f.vga().graphics.set_reset(), 0x05);
  set_bit_mask(f.machine, 0x42);
  EXPECT_EQ(f.vga().graphics.bit_mask(), 0x42);
  set_start_address(f.machine, 0x1F40);
  EXPECT_EQ(f.vga().crtc.start_address(), 0x1F40);
  // The routine passes only if it resets the flip-flop itself before writing indices.
  f.machine.out_byte(0x3C0, 0x05);  // leave the attribute flip-flop in its data state
  reset_attribute_palette(f.machine);
  EXPECT_TRUE(f.vga().attribute.display_on());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.vga().attribute.dac_index(i), i) << i;
}

TEST(BlankScreen, LeavesABlackClearedMode0DScreen) {
  VgaMachine f(0x13);
  // 64000 bytes cover the 320 by 200 mode 13h screen in colour 15.
  for (std::uint32_t i = 0; i < 64000; ++i) f.machine.video_write(i, 15);
  blank_screen(f.machine);
  EXPECT_EQ(f.machine.video_mode(), 0x0D);
  EXPECT_EQ(f.vga().attribute.overscan(), 16);
  // Entries 0 to 16, the border included, are black, while entry 17 keeps its colour.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(f.vga().dac.rgb(i), 0u) << i;
  EXPECT_NE(f.vga().dac.rgb(17), 0u);
  f.next_frame();
  // The second whole frame after blanking is the one checked.
  const pc::Frame& frame = f.next_frame();
  for (const std::uint32_t p : frame.pixels) ASSERT_EQ(p, 0u);
}
