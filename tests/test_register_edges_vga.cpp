// The adapter's register fields at the edges of their ranges: indices that
// restart or wrap, values wider than their field, bits that share a
// register. Each row drives the ports, then reads back what the chip keeps
// or looks at what it shows.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "edge_table.h"
#include "vga/palette.h"
#include "vga/registers.h"
#include "vga_fixture.h"

namespace {

using Values = EdgeValues;

struct EdgeCase {
  const char* name;
  std::uint8_t mode;
  void (*drive)(VgaMachine&);
  Values (*observe)(VgaMachine&);
  Values expected;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class VgaRegisterEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(VgaRegisterEdge, KeepsOrShowsWhatTheChipDoes) {
  const EdgeCase& c = GetParam();
  VgaMachine f(c.mode);
  c.drive(f);
  EXPECT_EQ(c.observe(f), c.expected);
}

int read_indexed(pc::Machine& m, std::uint16_t index_port, std::uint8_t index) {
  m.out_byte(index_port, index);
  return m.in_byte(static_cast<std::uint16_t>(index_port + 1));
}

int read_attribute(pc::Machine& m, std::uint8_t index) {
  m.in_byte(0x3DA);
  m.out_byte(0x3C0, static_cast<std::uint8_t>(0x20 | index));
  return m.in_byte(0x3C1);
}

Values dac_colour(pc::Machine& m, std::uint8_t index) {
  m.out_byte(0x3C7, index);
  const int r = m.in_byte(0x3C9), g = m.in_byte(0x3C9);
  return {r, g, m.in_byte(0x3C9)};
}

// Colours no default palette holds, so a pixel's RGB names its DAC colour.
void mark_colours(pc::Machine& m, std::initializer_list<int> indices) {
  int k = 1;
  for (const int i : indices) {
    set_colour(m, i, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k + 1), static_cast<std::uint8_t>(k + 3));
    k += 5;
  }
}

// Pixel x of the top row of a 16-colour screen set to `value`, plane by plane.
void put_pixel16(VgaMachine& f, int x, int value) {
  pc::VideoMemory& memory = f.vga().memory;
  const auto address = static_cast<std::uint32_t>(x / 8);
  for (int p = 0; p < 4; ++p) {
    const std::uint8_t bit = (value >> p) & 1 ? 0x80 >> (x & 7) : 0;
    memory.poke(p, address, static_cast<std::uint8_t>(memory.plane_byte(p, address) | bit));
  }
}

// The DAC colour each active pixel shows in the frame after next (the next
// may still hold rows scanned before the change): the first colour number
// with the pixel's RGB, or -1.
Values shown(VgaMachine& f, std::initializer_list<std::array<int, 2>> pixels) {
  f.next_frame();
  const pc::Frame& frame = f.next_frame();
  Values colours;
  for (const auto& [x, y] : pixels) {
    int found = -1;
    for (int i = 255; i >= 0; --i)
      if (f.vga().dac.rgb(i) == frame.active_at(x, y)) found = i;
    colours.push_back(found);
  }
  return colours;
}

Values rows_shown(VgaMachine& f) { return {f.next_frame().active_height}; }

void set_overflow(VgaMachine& f, std::uint8_t value) {
  f.machine.out_word(0x3D4, 0x0E11);  // registers 0..7 unprotected
  f.machine.out_byte(0x3D4, 0x07);
  f.machine.out_byte(0x3D5, value);
}

Values vertical_counts(VgaMachine& f) {
  const pc::DisplayTiming& t = f.vga().timing();
  return {t.total_lines, t.display_lines, t.retrace_start};
}

// Lines from the start of a retrace to its end, as input status 1 shows them.
Values retrace_lines(VgaMachine& f) {
  wait_retrace(f.machine);
  const pc::Nanos start = f.vga().last_retrace_start();
  while (in_vertical_retrace(f.machine)) f.machine.idle_until_event();
  const pc::DisplayTiming& t = f.vga().timing();
  const double line_ns = static_cast<double>(t.dots_per_line) * 1e9 / static_cast<double>(t.dot_hz);
  return {static_cast<int>(static_cast<double>(f.machine.now() - start) / line_ns)};
}

// Address 40 holds {0F, 33, 81, C3} in planes 0..3 and address 8040
// {F0, CC, 7E, 3C}.
void fill_planes(VgaMachine& f) {
  const std::uint8_t at40[4] = {0x0F, 0x33, 0x81, 0xC3}, at8040[4] = {0xF0, 0xCC, 0x7E, 0x3C};
  for (int p = 0; p < 4; ++p) {
    f.vga().memory.poke(p, 40, at40[p]);
    f.vga().memory.poke(p, 8040, at8040[p]);
  }
}

// A read of 40 loads the latches, then `cpu` goes to 8040.
void latched_write(VgaMachine& f, std::uint8_t cpu) {
  fill_planes(f);
  f.machine.video_read(40);
  f.machine.video_write(8040, cpu);
}

Values planes_at_8040(VgaMachine& f) {
  Values planes;
  for (int p = 0; p < 4; ++p) planes.push_back(f.vga().memory.plane_byte(p, 8040));
  return planes;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Dac, VgaRegisterEdge,
    testing::Values(
        // A new write index starts a new colour: the two components before it are dropped.
        EdgeCase{"dac_write_index_rewritten_mid_colour_drops_the_partial_colour", 0x13,
                 [](VgaMachine& f) {
                   pc::Machine& m = f.machine;
                   m.out_byte(0x3C8, 6);
                   m.out_byte(0x3C9, 10);
                   m.out_byte(0x3C9, 20);
                   m.out_byte(0x3C8, 6);
                   for (const std::uint8_t v : {1, 2, 3}) m.out_byte(0x3C9, v);
                 },
                 [](VgaMachine& f) { return dac_colour(f.machine, 6); }, {1, 2, 3}},
        EdgeCase{"dac_read_index_rewritten_mid_colour_restarts_at_red", 0x13,
                 [](VgaMachine& f) {
                   set_colour(f.machine, 7, 1, 2, 3);
                   set_colour(f.machine, 9, 4, 5, 6);
                   f.machine.out_byte(0x3C7, 7);
                   f.machine.in_byte(0x3C9);
                 },
                 [](VgaMachine& f) { return dac_colour(f.machine, 9); }, {4, 5, 6}},
        // The pel mask reaches 16-colour pixels as well: 5 & 4 shows colour 4.
        EdgeCase{"dac_pel_mask_0x04_turns_planar_colour_5_into_4", 0x0D,
                 [](VgaMachine& f) {
                   put_pixel16(f, 0, 5);
                   mark_colours(f.machine, {4, 5});
                   f.machine.out_byte(0x3C6, 0x04);
                 },
                 [](VgaMachine& f) { return shown(f, {{0, 0}}); }, {4}}),
    EdgeRowName());

INSTANTIATE_TEST_SUITE_P(
    Attribute, VgaRegisterEdge,
    testing::Values(
        EdgeCase{"attribute_index_bits_6_and_7_are_dropped", 0x0D,
                 [](VgaMachine& f) {
                   f.machine.in_byte(0x3DA);
                   f.machine.out_byte(0x3C0, 0xF1);
                   f.machine.out_byte(0x3C0, 0x2A);
                 },
                 [](VgaMachine& f) { return Values{f.machine.in_byte(0x3C0), f.machine.in_byte(0x3C1)}; },
                 {0x31, 0x2A}},
        // Registers stop at 0x14; index 0x15 is not palette register 5 again.
        EdgeCase{"attribute_index_0x15_holds_nothing", 0x0D,
                 [](VgaMachine& f) { set_attribute_register(f.machine, 0x15, 0x3F); },
                 [](VgaMachine& f) { return Values{read_attribute(f.machine, 0x15), read_attribute(f.machine, 0x05)}; },
                 {0x00, 0x05}},
        EdgeCase{"attribute_palette_entry_keeps_its_low_6_bits", 0x0D,
                 [](VgaMachine& f) {
                   put_pixel16(f, 0, 1);
                   set_attribute_register(f.machine, 1, 0xC9);
                   mark_colours(f.machine, {0x09, 0xC9});
                 },
                 [](VgaMachine& f) { return shown(f, {{0, 0}}); }, {0x09}},
        // Pixel 15 through plane enable 0x0A is 10: palette entry 10 is DAC 0x12.
        EdgeCase{"attribute_plane_enable_0x0a_passes_planes_1_and_3", 0x0D,
                 [](VgaMachine& f) {
                   put_pixel16(f, 0, 15);
                   set_attribute_register(f.machine, 0x12, 0x0A);
                   mark_colours(f.machine, {0x12, 0x17});
                 },
                 [](VgaMachine& f) { return shown(f, {{0, 0}}); }, {0x12}},
        EdgeCase{"attribute_color_select_0x0e_gives_dac_bits_6_and_7_only", 0x0D,
                 [](VgaMachine& f) {
                   put_pixel16(f, 0, 1);
                   set_attribute_register(f.machine, 0x14, 0x0E);
                   mark_colours(f.machine, {0xC1, 0xE1});
                 },
                 [](VgaMachine& f) { return shown(f, {{0, 0}}); }, {0xC1}},
        // Mode control bit 7: DAC bits 4 and 5 from colour select bits 0 and 1,
        // not from the palette entry 0x3F.
        EdgeCase{"attribute_mode_control_bit_7_takes_dac_bits_4_and_5_from_color_select", 0x0D,
                 [](VgaMachine& f) {
                   put_pixel16(f, 0, 1);
                   set_attribute_register(f.machine, 1, 0x3F);
                   set_attribute_register(f.machine, 0x14, 0x01);
                   set_attribute_register(f.machine, 0x10, 0x81);
                   mark_colours(f.machine, {0x1F, 0x3F});
                 },
                 [](VgaMachine& f) { return shown(f, {{0, 0}}); }, {0x1F}}),
    EdgeRowName());

INSTANTIATE_TEST_SUITE_P(
    Crtc, VgaRegisterEdge,
    testing::Values(
        // Byte mode: a row that starts at 0xFFFF goes on at plane address 0.
        EdgeCase{"crtc_start_address_ffff_runs_on_at_plane_address_0", 0x0D,
                 [](VgaMachine& f) {
                   f.vga().memory.poke(0, 0xFFFF, 0x80);  // its first pixel: colour 1
                   f.vga().memory.poke(1, 0x0000, 0x80);  // the next byte's first: colour 2
                   mark_colours(f.machine, {1, 2});
                   set_start_address(f.machine, 0xFFFF);
                 },
                 [](VgaMachine& f) { return shown(f, {{0, 0}, {8, 0}}); }, {1, 2}},
        EdgeCase{"crtc_overflow_while_protected_takes_only_bit_4", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0xE007); },
                 [](VgaMachine& f) { return Values{read_indexed(f.machine, 0x3D4, 0x07)}; }, {0x0F}},
        // Overflow bits 0 and 5, 1 and 6, 2 and 7: bits 8 and 9 of the vertical
        // total, display end and retrace start (the total's set so the others fit).
        EdgeCase{"crtc_overflow_bits_0_and_5_are_bits_8_and_9_of_the_total", 0x13,
                 [](VgaMachine& f) { set_overflow(f, 0x21); }, vertical_counts, {0x3BF + 2, 0x8F + 1, 0x9C}},
        EdgeCase{"crtc_overflow_bits_1_and_6_are_bits_8_and_9_of_the_display_end", 0x13,
                 [](VgaMachine& f) { set_overflow(f, 0x63); }, vertical_counts, {0x3BF + 2, 0x38F + 1, 0x9C}},
        EdgeCase{"crtc_overflow_bits_2_and_7_are_bits_8_and_9_of_the_retrace_start", 0x13,
                 [](VgaMachine& f) { set_overflow(f, 0xA5); }, vertical_counts, {0x3BF + 2, 0x8F + 1, 0x39C}},
        // The retrace starts on line 412 (low 4 bits 0xC) and ends where the
        // line counter's low 4 bits next match register 0x11.
        EdgeCase{"crtc_retrace_end_equal_to_the_start_nibble_gives_16_lines", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0x8C11); }, retrace_lines, {16}},
        EdgeCase{"crtc_retrace_end_one_past_the_start_nibble_gives_1_line", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0x8D11); }, retrace_lines, {1}},
        EdgeCase{"crtc_retrace_end_one_before_the_start_nibble_gives_15_lines", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0x8B11); }, retrace_lines, {15}},
        EdgeCase{"crtc_max_scan_line_bits_5_and_6_leave_the_row_height", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0x6109); }, rows_shown, {200}},
        EdgeCase{"crtc_max_scan_line_bit_7_doubles_single_lines", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0x8009); }, rows_shown, {200}},
        EdgeCase{"crtc_max_scan_line_0x1f_gives_32_lines_a_row", 0x13,
                 [](VgaMachine& f) { f.machine.out_word(0x3D4, 0x1F09); }, rows_shown, {400 / 32}},
        EdgeCase{"crtc_index_0x18_is_the_last_register", 0x13,
                 [](VgaMachine& f) {
                   f.machine.out_word(0x3D4, 0x5518);
                   f.machine.out_word(0x3D4, 0x5519);
                 },
                 [](VgaMachine& f) { return Values{read_indexed(f.machine, 0x3D4, 0x18), read_indexed(f.machine, 0x3D4, 0x19)}; },
                 {0x55, 0xFF}}),
    EdgeRowName());

INSTANTIATE_TEST_SUITE_P(
    WritePath, VgaRegisterEdge,
    testing::Values(
        EdgeCase{"sequencer_map_mask_0_stores_nothing_from_a_block", 0x0D,
                 [](VgaMachine& f) {
                   fill_planes(f);
                   const std::uint8_t block[4] = {0x55, 0x55, 0x55, 0x55};
                   f.machine.out_word(0x3C4, 0x0002);
                   f.machine.video_write_block(8040, block, sizeof block);
                 },
                 planes_at_8040, {0xF0, 0xCC, 0x7E, 0x3C}},
        EdgeCase{"graphics_rotate_7_turns_0x81_into_0x03", 0x0D,
                 [](VgaMachine& f) {
                   f.machine.out_word(0x3CE, 0x0703);
                   latched_write(f, 0x81);
                 },
                 planes_at_8040, {0x03, 0x03, 0x03, 0x03}},
        EdgeCase{"graphics_function_1_ands_the_latches", 0x0D,
                 [](VgaMachine& f) {
                   f.machine.out_word(0x3CE, 0x0803);
                   latched_write(f, 0xF0);
                 },
                 planes_at_8040, {0x00, 0x30, 0x80, 0xC0}},
        EdgeCase{"graphics_function_2_ors_the_latches", 0x0D,
                 [](VgaMachine& f) {
                   f.machine.out_word(0x3CE, 0x1003);
                   latched_write(f, 0xF0);
                 },
                 planes_at_8040, {0xFF, 0xF3, 0xF1, 0xF3}},
        // Function 3 with bits 5..7 set as well: they belong to no field.
        EdgeCase{"graphics_data_rotate_0xf8_xors_without_rotating", 0x0D,
                 [](VgaMachine& f) {
                   f.machine.out_word(0x3CE, 0xF803);
                   latched_write(f, 0xF0);
                 },
                 planes_at_8040, {0xFF, 0xC3, 0x71, 0x33}},
        EdgeCase{"graphics_read_map_select_7_reads_plane_3", 0x0D,
                 [](VgaMachine& f) {
                   fill_planes(f);
                   f.machine.out_word(0x3CE, 0x0704);
                 },
                 [](VgaMachine& f) { return Values{f.machine.video_read(40)}; }, {0xC3}}),
    EdgeRowName());
